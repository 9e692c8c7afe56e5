#include "template/tem_keywords.h"

#include <array>
#include <vector>

const TemKeyword kTemKeywords[50] = {
    {".each_object", 8, TemKind::EachObject},
    {".each_model_object", 14, TemKind::EachModelObject},
    {".each_attribute", 8, TemKind::EachAttribute},
    {".block", 6, TemKind::Block},
    {".if", 3, TemKind::Block},
    {".else", 5, TemKind::Else},
    {".elsif", 6, TemKind::Elsif},
    {".default", 8, TemKind::Default},
    {".file", 5, TemKind::File},
    {".for_each", 6, TemKind::ForEach},
    {".for", 4, TemKind::For},
    {".end", 4, TemKind::End},
    {".each_ancestor", 8, TemKind::EachAncestor},
    {".each_assignment", 8, TemKind::EachAssignment},
    {".each_characteristic", 10, TemKind::EachCharacteristic},
    {".each_child", 10, TemKind::EachChild},
    {".each_descendent", 10, TemKind::EachDescendent},
    {".each_dir", 9, TemKind::EachDir},
    {".each_event", 8, TemKind::EachEvent},
    {".each_file", 10, TemKind::EachFile},
    {".each_foreign_type", 10, TemKind::EachSubstitution},
    {".each_flow", 10, TemKind::EachFlow},
    {".each_function", 10, TemKind::EachFunction},
    {".each_in_ref_closure", 12, TemKind::EachInRefClosure},
    {".each_instance", 10, TemKind::EachInstance},
    {".each_literal", 8, TemKind::EachLiteral},
    {".each_namespace", 10, TemKind::EachNamespace},
    {".each_parameter", 10, TemKind::EachParameter},
    {".each_parent", 10, TemKind::EachParent},
    {".each_pragma_value", 10, TemKind::EachPragmaValue},
    {".each_process", 10, TemKind::EachProcess},
    {".get_attr", 7, TemKind::GetAttr},
    {".get_ftn", 7, TemKind::GetFtn},
    {".get_obj", 7, TemKind::GetObj},
    {".get_namespace", 7, TemKind::GetNamespace},
    {".refd_attr", 8, TemKind::RefdAttr},
    {".refd_obj", 8, TemKind::RefdObj},
    {".each_state", 10, TemKind::EachState},
    {".each_substitution", 8, TemKind::EachSubstitution},
    {".each_token_split", 16, TemKind::EachTokenSplit},
    {".each_token", 9, TemKind::EachToken},
    {".each_transition", 9, TemKind::EachTransition},
    {".each_used_object", 9, TemKind::EachUsedObject},
    {".each_using_attr", 9, TemKind::EachUsingAttr},
    {".each_var_item", 9, TemKind::EachVarItem},
    {".module", 7, TemKind::Module},
    {".set_return_value", 8, TemKind::SetReturnValue},
    {".select", 7, TemKind::Select},
    {".separator", 10, TemKind::Separator},
    {".while", 6, TemKind::While},
};

namespace {

// Every keyword begins with '.', so only the rows whose second byte equals
// the line's second byte can match; keep them in table order per byte.
using KeywordIndex = std::array<std::vector<const TemKeyword*>, 256>;

const KeywordIndex& IndexBySecondByte() {
  static const KeywordIndex index = [] {
    KeywordIndex idx;
    for (const TemKeyword& k : kTemKeywords)
      idx[static_cast<unsigned char>(k.keyword[1])].push_back(&k);
    return idx;
  }();
  return index;
}

bool MatchesPrefix(const char* line, const TemKeyword& k) {
  for (int32_t i = 0; i < k.compared; ++i)
    if (line[i] != k.keyword[i]) return false;  // also stops at the line's NUL
  return true;
}

bool HoldsColon(const char* line) {
  for (const char* p = line; *p; ++p)
    if (*p == ':') return true;
  return false;
}

}  // namespace

int32_t ClassifyDotLine(const char* line) {
  if (line[0] == '.' && line[1] != '\0') {
    for (const TemKeyword* k : IndexBySecondByte()[static_cast<unsigned char>(line[1])])
      if (MatchesPrefix(line, *k)) return k->kind;
  }
  return HoldsColon(line) ? TemKind::Text : TemKind::Unknown;
}
