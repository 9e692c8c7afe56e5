// Classes, interfaces, their operations and attributes in the XMI importer.
#include <unordered_map>
#include <unordered_set>

#include "importers/importer_state.h"
#include "importers/xmi_readers.h"
#include "importers/xmi_writer.h"

namespace imp {

namespace {

constexpr std::string_view kNull = "null";

/// Name child text, else the "name" attribute; empty when neither is given.
std::string ChildThenAttrName(const TiXmlElement* e) {
    std::string name = ChildText(e, "Foundation.Core.ModelElement.name");
    return name.empty() ? AttrText(e, "name") : name;
}

std::string UidOf(const TiXmlElement* e) {
    std::string uid = AttrText(e, "xmi.uuid");
    return uid.empty() ? AttrText(e, "xmi.id") : uid;
}

/// "null", then "null_2", "null_3" ... for the unnamed elements of one scope,
/// passing over names the scope already holds.
class GeneratedNames {
public:
    template <class Records>
    std::string Next(const Records& records) {
        if (!built_) {
            for (const auto* r : records) used_.insert(r->name);
            built_ = true;
        }
        std::string name;
        do {
            name = count_ == 1 ? std::string(kNull)
                               : std::string(kNull) + "_" + std::to_string(count_);
            ++count_;
        } while (used_.count(name));
        return name;
    }
    /// Records a name given in the scope, once the set is being kept.
    void Use(const std::string& name) {
        if (built_) used_.insert(name);
    }

private:
    std::unordered_set<std::string> used_;
    bool built_ = false;
    int32_t count_ = 1;
};

/// Generated name of an unnamed class or interface with the package prefix.
std::string UnnamedObjectName(const std::string& prefix) {
    int32_t& count = unnamedObjectCounts()[prefix];
    for (;;) {
        ++count;
        std::string name =
            count == 1 ? std::string(kNull) : std::string(kNull) + "_" + std::to_string(count);
        const std::string qualified = prefix + name;
        if (!classByQName().Lookup(qualified) && !interfaceByQName().Lookup(qualified)) return name;
    }
}

/// Suffixes ("_2", "_3" ...) that free the name of a class or interface
/// when an object before it holds the same qualified name.
class FreeObjectNames {
public:
    /// The suffix that makes `name` free; the caller enters the new name.
    std::string SuffixFor(const std::string& name) {
        int32_t& next = next_.try_emplace(name, 2).first->second;
        for (;; ++next) {
            std::string suffix = "_" + std::to_string(next);
            if (!classByQName().Contains(name + suffix) &&
                !interfaceByQName().Contains(name + suffix)) {
                ++next;
                return suffix;
            }
        }
    }

private:
    std::unordered_map<std::string, int32_t> next_;
};

/// Primitive names are never written, so they never clash.
bool NeedsFreeName(const std::string& name) {
    return (classByQName().Contains(name) || interfaceByQName().Contains(name)) &&
           !IsPrimitiveTypeName(name);
}

/// What an id that gives no type name stands for.
enum class IdTarget { kNameless, kTemplateParameter, kNoElement };

/// A type as a typed element gives it: its name, or none, with `unnamed`
/// holding the id or the reference ("href") that names no type.
struct TypeName {
    std::string name;
    std::string unnamed;
    bool byHref = false;
    IdTarget target = IdTarget::kNameless;
    std::string parameterName;  // of a template parameter
    /// The element names no type at all: `name` is the importer's default.
    bool defaulted = false;
};

TypeName Named(std::string name) {
    TypeName type;
    type.name = std::move(name);
    return type;
}

TypeName DefaultType(std::string name) {
    TypeName type = Named(std::move(name));
    type.defaulted = true;
    return type;
}

bool IsTemplateParameterTag(std::string_view tag) {
    std::string lower(tag);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("templateparameter") != std::string::npos;
}

std::string ElementName(const TiXmlElement* e) {
    std::string name = AttrText(e, "name");
    return name.empty() ? ChildText(e, "Foundation.Core.ModelElement.name") : name;
}

/// The first name below a template parameter: that of the element it declares.
std::string DeclaredName(const TiXmlElement* e) {
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        std::string name = ElementName(c);
        if (name.empty()) name = DeclaredName(c);
        if (!name.empty()) return name;
    }
    return std::string();
}

void ReadIdTargets(const TiXmlElement* node, bool inTemplateParameter,
                   std::unordered_map<std::string, std::pair<bool, std::string>>& targets) {
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool parameter = inTemplateParameter || IsTemplateParameterTag(e->ValueStr());
        const std::string id = AttrText(e, "xmi.id");
        if (!id.empty() && !targets.count(id)) {
            std::string name = ElementName(e);
            if (parameter && name.empty()) name = DeclaredName(e);
            targets.emplace(id, std::make_pair(parameter, name));
        }
        ReadIdTargets(e, parameter, targets);
    }
}

/// Says what an id without a type name stands for, from the document `near` is in.
void FindIdTarget(TypeName& type, const TiXmlNode* near) {
    ImporterState& state = theImporterState();
    if (!state.idTargetsRead) {
        // Read once, when first needed: most documents never need it.
        state.idTargetsRead = true;
        const TiXmlDocument* doc = near ? near->GetDocument() : nullptr;
        if (const TiXmlElement* root = doc ? doc->RootElement() : nullptr)
            ReadIdTargets(root, false, state.idTargets);
    }
    auto found = state.idTargets.find(type.unnamed);
    if (found == state.idTargets.end()) {
        type.target = IdTarget::kNoElement;
    } else if (found->second.first) {
        type.target = IdTarget::kTemplateParameter;
        type.parameterName = found->second.second;
    }
}

/// The type that the id names: a known object's qualified name, else the
/// recorded type name. An id is never a name: one without a name gives none.
/// `near` is an element of the document, to find what such an id stands for.
TypeName TypeNameOfId(const std::string& id, const TiXmlNode* near) {
    TypeName type;
    if (DsmObject* object = objectById().Lookup(id))
        type.name = object->name;
    else
        type.name = typeNameById().Lookup(id);
    if (type.name.empty()) {
        type.unnamed = id;
        FindIdTarget(type, near);
    }
    return type;
}

/// The type named by a type element: by its "xmi.idref", else its "xmi.id";
/// a reference into another file by the last part of its referent path.
TypeName TypeNameOf(const TiXmlElement* typeElement) {
    if (IsXmiHref(typeElement)) {
        TypeName type;
        type.name = LastPathPart(ReferentPath(typeElement));
        if (type.name.empty()) {
            type.unnamed = AttrText(typeElement, "href");
            type.byHref = true;
        }
        return type;
    }
    std::string ref = AttrText(typeElement, "xmi.idref");
    if (ref.empty()) ref = AttrText(typeElement, "xmi.id");
    if (ref.empty()) return TypeName();
    return TypeNameOfId(ref, typeElement);
}

/// The "--" line above an element whose type has no name or is not given at
/// all; `what` names the element ("the type of the attribute \"size\"").
std::string UnnamedTypeNote(const std::string& what, const TypeName& type) {
    if (type.defaulted)
        return "-- " + CommentText(what) + " is not given: it is written as \"" + type.name +
               "\"." + std::string(kXmiLineEnd);
    if (type.unnamed.empty()) return std::string();
    const std::string id = "\"" + CommentText(type.unnamed) + "\"";
    std::string said;
    if (type.byHref)
        said = " has no name, only the reference " + id;
    else if (type.target == IdTarget::kTemplateParameter)
        said = " is the template parameter \"" + CommentText(type.parameterName) + "\" (id " + id +
               "), which is no type";
    else if (type.target == IdTarget::kNoElement)
        said = " is the id " + id + ", which no element of the file has";
    else
        said = " has no name, only the id " + id;
    return "-- " + CommentText(what) + said + ": it is left empty." + std::string(kXmiLineEnd);
}

/// The only data type element below `node`, or null.
const TiXmlElement* SoleDataType(const TiXmlNode* node) {
    XmiElementList types = CollectXmi(node, {"Foundation.Core.DataType", "UML:DataType"});
    return types.size() == 1 ? types[0] : nullptr;
}

/// The type container of a typed element (nested form), or null.
const TiXmlElement* TypeContainer(const TiXmlElement* e,
                                  std::initializer_list<std::string_view> tags) {
    for (std::string_view tag : tags)
        if (const TiXmlElement* holder = XmiChild(e, tag)) return holder;
    return nullptr;
}

/// The element inside a type container that refers to the type.
const TiXmlElement* ContainedTypeElement(const TiXmlElement* holder) {
    for (const TiXmlElement* e = holder->FirstChildElement(); e; e = e->NextSiblingElement())
        if (!AttrText(e, "xmi.idref").empty() || IsXmiHref(e)) return e;
    return nullptr;
}

TypeName ParameterType(const TiXmlElement* param) {
    // The nested form names the type inside a container; the attribute form
    // gives its id as "type".
    if (const TiXmlElement* holder =
            TypeContainer(param, {"Foundation.Core.Parameter.type", "UML:Parameter.type",
                                  "UML:StructuralFeature.type", "UML2:TypedElement.type"}))
        if (const TiXmlElement* typeElement = ContainedTypeElement(holder))
            return TypeNameOf(typeElement);
    const std::string typeId = AttrText(param, "type");
    if (!typeId.empty()) return TypeNameOfId(typeId, param);

    XmiElementList holders = CollectXmi(
        param, {"UML:Classifier", "Foundation.Core.Classifier", "UML:StructuralFeature.type"});
    if (holders.empty()) holders = CollectXmi(param, {"UML:Parameter.type"});
    const TiXmlElement* typeElement = nullptr;
    if (holders.size() == 1) {
        typeElement = SoleDataType(holders[0]);
        if (!typeElement) typeElement = holders[0];
    } else {
        typeElement = SoleDataType(param);
    }
    return typeElement ? TypeNameOf(typeElement) : DefaultType("int");
}

/// Body of the first "UML:Expression" below `param`.
std::string ParameterDefault(const TiXmlElement* param) {
    XmiElementList expressions;
    CollectXmiElements(param, "UML:Expression", expressions, true);
    return expressions.empty() ? std::string() : AttrText(expressions[0], "body");
}

bool IsReturnParameter(const TiXmlElement* param, const std::string& name) {
    return name == "return" || name.find(".Return") != std::string::npos ||
           name.find(".return") != std::string::npos || AttrText(param, "kind") == "return" ||
           ChildXmiValue(param, "Foundation.Core.Parameter.kind") == "return";
}

TypeName AttributeType(const TiXmlElement* attribute) {
    const TiXmlElement* holder =
        TypeContainer(attribute, {"Foundation.Core.StructuralFeature.type",
                                  "UML:StructuralFeature.type", "UML2:TypedElement.type"});
    if (!holder) {
        const std::string typeId = AttrText(attribute, "type");
        return typeId.empty() ? DefaultType("String") : TypeNameOfId(typeId, attribute);
    }
    const TiXmlElement* typeElement = nullptr;
    for (std::string_view name :
         {"Foundation.Core.Classifier", "Foundation.Core.DataType", "UML:DataType",
          "UML:Classifier", "UML:Class", "XMI.reference", "Foundation.Core.Class"})
        if ((typeElement = XmiChild(holder, name))) break;
    if (!typeElement) typeElement = SoleDataType(holder);
    if (!typeElement) typeElement = ContainedTypeElement(holder);
    if (!typeElement) return DefaultType("String");
    return TypeNameOf(typeElement);
}

/// The initial value's text; `present` tells whether an expression is given.
std::string AttributeInitValue(const TiXmlElement* attribute, bool& present) {
    present = false;
    const TiXmlElement* holder = XmiChild(attribute, "Foundation.Core.Attribute.initialValue");
    if (!holder) holder = XmiChild(attribute, "UML:Attribute.initialValue");
    const TiXmlElement* expression = XmiChild(holder, "Foundation.Data_Types.Expression");
    if (!expression) expression = XmiChild(holder, "UML:Expression");
    if (!expression) return std::string();
    present = true;
    std::string body = ChildText(expression, "Foundation.Data_Types.Expression.body");
    if (body.empty()) body = AttrText(expression, "body");
    return body;
}

bool IsSkippedClassElement(const TiXmlElement* e) {
    return IsXmiReference(e) || (!e->FirstChild() && AttrText(e, "name").empty());
}

/// The object read from the nearest classifier element around `element`.
DsmObject* EnclosingObject(const TiXmlElement* element,
                           const std::unordered_map<const TiXmlElement*, DsmObject*>& objects) {
    for (const TiXmlNode* node = element->Parent(); node; node = node->Parent()) {
        const TiXmlElement* ancestor = node->ToElement();
        if (!ancestor || !IsXmiClassifierTag(ancestor->ValueStr())) continue;
        auto it = objects.find(ancestor);
        if (it != objects.end()) return it->second;
    }
    return nullptr;
}

/// Puts the outer object's simple name before the inner one's in its
/// qualified name and re-keys it.
void NestName(DsmObject& object, const DsmObject& outer) {
    const bool isInterface = HasCharacteristic(object, "is_interface");
    auto& table = isInterface ? interfaceByQName() : classByQName();
    const std::string outerName = GetCharacteristic(outer, "simplename");
    const std::string innerName = GetCharacteristic(object, "simplename");
    if (table.Lookup(object.name) == &object) table.Erase(object.name);
    auto at = object.name.rfind(innerName);
    if (at != std::string::npos)
        object.name.replace(at, innerName.size(), outerName + "." + innerName);
    table[object.name] = &object;
}

}  // namespace

DsmObject* ReferencedClass(const TiXmlElement* reference) {
    const std::string name = LastPathPart(ReferentPath(reference));
    if (name.empty()) return nullptr;
    if (DsmObject* known = classByQName().Lookup(name)) return known;
    if (DsmObject* known = interfaceByQName().Lookup(name)) return known;
    DsmObject* object = NewDsmObject();
    object->name = name;
    object->simpleName = name;
    SetCharacteristic(object, "simplename", name);
    classByQName()[name] = object;
    importedObjects().push_back(object);
    return object;
}

bool IsXmiClassifierTag(std::string_view tag) {
    for (std::string_view t :
         {"UML:Class", "UML:Interface", "UML:AssociationClass", "Foundation.Core.Class",
          "Foundation.Core.Interface", "Foundation.Core.AssociationClass", "UML:AssociationEnd",
          "Foundation.Core.AssociationEnd"})
        if (XmiTagIs(tag, t)) return true;
    return false;
}

void CollectXmiMembers(const TiXmlNode* element, std::string_view tag, XmiElementList& list) {
    if (!element) return;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string& name = e->ValueStr();
        if (XmiTagIs(name, tag)) {
            if (!IsXmiReference(e)) list.push_back(e);
        } else if (IsXmiClassifierTag(name)) {
            continue;
        }
        CollectXmiMembers(e, tag, list);
    }
}

void ReadXmiOperation(const TiXmlElement* element, DsmObject& object) {
    XmiElementList operations;
    CollectXmiMembers(element, "Foundation.Core.Operation", operations);
    CollectXmiMembers(element, "UML:Operation", operations);
    GeneratedNames opNames;
    for (const TiXmlElement* opElement : operations) {
        DsmOperation* op = NewDsmOperation();
        op->name = ChildThenAttrName(opElement);
        if (op->name.empty()) op->name = opNames.Next(object.operations);
        opNames.Use(op->name);
        object.operations.push_back(op);
        operationById()[AttrText(opElement, "xmi.id")] = op;
        ReadXmiProperties(opElement, *op, std::string());

        XmiElementList params;
        CollectXmiMembers(opElement, "Foundation.Core.Parameter", params);
        CollectXmiMembers(opElement, "UML:Parameter", params);
        GeneratedNames paramNames;
        for (const TiXmlElement* paramElement : params) {
            std::string name = ChildThenAttrName(paramElement);
            if (name.empty()) name = AttrText(paramElement, "kind");
            TypeName type = ParameterType(paramElement);
            if (IsReturnParameter(paramElement, name)) {
                op->type = type.name;
                op->notes += UnnamedTypeNote("The return type of \"" + op->name + "\"", type);
                continue;
            }
            if (name.empty()) name = paramNames.Next(op->params);
            paramNames.Use(name);
            DsmParam* param = NewDsmParam();
            op->params.push_back(param);
            paramById()[AttrText(paramElement, "xmi.id")] = param;
            param->name = name;
            param->type = type.name;
            op->notes += UnnamedTypeNote(
                "The type of the parameter \"" + name + "\" of \"" + op->name + "\"", type);
            param->defaultValue = ParameterDefault(paramElement);
            ReadXmiProperties(paramElement, *param, std::string());
        }
    }
}

void ReadXmiAttribute(const TiXmlElement* element, DsmObject& object) {
    XmiElementList attributes;
    CollectXmiMembers(element, "Foundation.Core.Attribute", attributes);
    CollectXmiMembers(element, "UML:Attribute", attributes);
    GeneratedNames names;
    for (const TiXmlElement* attrElement : attributes) {
        DsmAttr* attr = NewDsmAttr();
        attributeById()[AttrText(attrElement, "xmi.id")] = attr;
        ReadXmiProperties(attrElement, *attr, std::string());
        attr->name = ChildThenAttrName(attrElement);
        if (attr->name.empty()) attr->name = names.Next(object.attributes);
        names.Use(attr->name);
        object.attributes.push_back(attr);
        std::string uid = UidOf(attrElement);
        if (!uid.empty()) SetCharacteristic(attr, "attr_uid", uid);
        const TypeName type = AttributeType(attrElement);
        attr->type = type.name;
        attr->notes += UnnamedTypeNote("The type of the attribute \"" + attr->name + "\"", type);
        attr->typeIsInterface = interfaceByQName().Lookup(attr->type) != nullptr;
        bool present = false;
        std::string init = AttributeInitValue(attrElement, present);
        if (present) attr->initValue = init;
    }
}

void ReadXmiInterfaces(const XmiElementList& elements) {
    FreeObjectNames freeNames;
    for (const TiXmlElement* e : elements) {
        if (isXmi10() && !e->FirstChild()) continue;
        std::string id = AttrText(e, "xmi.id");
        if (id.empty()) continue;
        const std::string prefix = XmiPackagePrefix(e);
        std::string simple = ChildThenAttrName(e);
        if (simple.empty()) simple = UnnamedObjectName(prefix);
        DsmObject* object = NewDsmObject();
        object->element = e;
        if (NeedsFreeName(prefix + simple)) {
            object->renameSuffix = freeNames.SuffixFor(prefix + simple);
            simple += object->renameSuffix;
        }
        object->name = prefix + simple;
        interfaceByQName()[object->name] = object;
        importedObjects().push_back(object);
        SetCharacteristic(object, "uid", UidOf(e));
        objectById()[id] = object;
        SetFlag(object, "is_interface");
        SetCharacteristic(object, "simplename", simple);
        ReadXmiProperties(e, *object, "obj_");
        ReadXmiOperation(e, *object);
    }
}

XmiFeaturePruner::XmiFeaturePruner(std::initializer_list<const XmiElementList*> later) {
    for (const XmiElementList* list : later)
        for (const TiXmlElement* e : *list) {
            later_.insert(e);
            Keep(e);
        }
}

void XmiFeaturePruner::Keep(const TiXmlElement* element) {
    for (const TiXmlNode* n = element; n && keep_.insert(n).second; n = n->Parent()) {
    }
}

void XmiFeaturePruner::Read(const TiXmlElement* classifier) {
    if (later_.count(classifier)) return;
    for (const TiXmlNode* f = classifier->FirstChild(); f; f = f->NextSibling()) {
        if (f->ValueStr() != "UML:Classifier.feature") continue;
        // The document belongs to the importer, which no longer needs these.
        TiXmlNode* features = const_cast<TiXmlNode*>(f);
        for (TiXmlNode* c = features->FirstChild(); c;) {
            TiXmlNode* next = c->NextSibling();
            if (!keep_.count(c)) features->RemoveChild(c);
            c = next;
        }
    }
}

void ReadXmiClasses(const XmiElementList& elements, XmiFeaturePruner* pruner) {
    // The object read for each element, null for a skipped one.
    std::vector<DsmObject*> made(elements.size(), nullptr);
    // Classes and stubs by simple name, null when ambiguous, so that a stub
    // written outside the packages finds the class it stands for.
    std::unordered_map<std::string, DsmObject*> bySimpleName;
    // Decided before any features are freed: a reference may stand inside them.
    std::vector<bool> skipped(elements.size(), false);
    // The objects made here, in order, as against stubs that stand for others.
    std::vector<DsmObject*> created;
    for (size_t i = 0; i < elements.size(); ++i) {
        const TiXmlElement* e = elements[i];
        if (IsSkippedClassElement(e)) {
            skipped[i] = true;
            continue;
        }
        if (pruner) pruner->Keep(e);
        std::string id = AttrText(e, "xmi.id");
        std::string prefix = XmiPackagePrefix(e);
        std::string simple = AttrText(e, "name");
        if (simple.empty()) simple = ChildText(e, "Foundation.Core.ModelElement.name");

        if (!simple.empty() && e->ValueStr() == "EAStub") {
            DsmObject* same = classByQName().Lookup(prefix + simple);
            if (!same) same = interfaceByQName().Lookup(prefix + simple);
            if (!same && prefix.empty()) {
                auto it = bySimpleName.find(simple);
                if (it != bySimpleName.end()) same = it->second;
            }
            if (same) {
                made[i] = same;
                if (!id.empty()) objectById()[id] = same;
                continue;
            }
        }
        if (simple.empty()) simple = UnnamedObjectName(prefix);

        DsmObject* object = NewDsmObject();
        object->element = e;
        made[i] = object;
        created.push_back(object);
        importedObjects().push_back(object);
        if (!id.empty()) objectById()[id] = object;
        SetCharacteristic(object, "uid", UidOf(e));
        for (const TiXmlElement* tv :
             CollectXmi(XmiChild(e, "UML:ModelElement.taggedValue"), {"UML:TaggedValue"})) {
            if (AttrText(tv, "tag") == "owner") {
                SetCharacteristic(object, "outer~class~id", AttrText(tv, "value"));
                break;
            }
        }
        object->name = prefix + simple;
        classByQName()[object->name] = object;
        auto [it, fresh] = bySimpleName.emplace(simple, object);
        if (!fresh && it->second != object) it->second = nullptr;
        SetFlag(object, "is_entity");
        object->simpleName = simple;
        SetCharacteristic(object, "simplename", simple);
        ReadXmiProperties(e, *object, "obj_");
    }

    // A classifier written inside another one is owned by it.
    std::unordered_map<const TiXmlElement*, DsmObject*> byElement;
    for (DsmObject* object : importedObjects())
        if (object->element) byElement.emplace(object->element, object);
    for (DsmObject* object : importedObjects())
        if (object->element && !object->enclosing && !object->simpleName.empty())
            object->enclosing = EnclosingObject(object->element, byElement);

    // Nested classes: only the outer class's simple name goes in, so the order
    // of the visits does not matter.
    for (DsmObject* object : importedObjects()) {
        std::string outerId = GetCharacteristic(object, "outer~class~id");
        DsmObject* outer = outerId.empty() ? nullptr : objectById().Lookup(outerId);
        if (outer) {
            NestName(*object, *outer);
            RemoveCharacteristic(object, "outer~class~id");
        } else if (object->enclosing) {
            NestName(*object, *object->enclosing);
        }
    }

    // With their final names, the second of two same-named objects gets a
    // free name before anything refers to it by name.
    std::unordered_map<std::string, DsmObject*> keptName;  // the class that keeps each name
    FreeObjectNames freeNames;
    for (DsmObject* object : created) {
        auto kept = keptName.find(object->name);
        const bool taken = kept != keptName.end() || interfaceByQName().Contains(object->name);
        if (taken && !IsPrimitiveTypeName(object->name)) {
            const std::string old = object->name;
            object->renameSuffix = freeNames.SuffixFor(old);
            object->name += object->renameSuffix;
            object->simpleName += object->renameSuffix;
            ReplaceCharacteristic(object, "simplename",
                                  GetCharacteristic(object, "simplename") + object->renameSuffix);
            if (classByQName().Lookup(old) == object) {
                if (kept != keptName.end())
                    classByQName()[old] = kept->second;
                else
                    classByQName().Erase(old);
            }
            classByQName()[object->name] = object;
        }
        keptName.emplace(object->name, object);
    }

    for (size_t i = 0; i < elements.size(); ++i) {
        if (skipped[i]) continue;
        const TiXmlElement* e = elements[i];
        std::string id = AttrText(e, "xmi.id");
        DsmObject* object = id.empty() ? made[i] : objectById().Lookup(id);
        if (!object) continue;
        ReadXmiAttribute(e, *object);
        ReadXmiOperation(e, *object);
        if (pruner) pruner->Read(e);
    }
}

}  // namespace imp
