// Classes, interfaces, their operations and attributes in the XMI importer.
#include <initializer_list>

#include "importers/xmi_readers.h"

namespace imp {

namespace {

XmiElementList Desc(const TiXmlNode* node, std::initializer_list<std::string_view> tags) {
  XmiElementList list;
  for (std::string_view tag : tags) CollectXmiElements(node, tag, list, true);
  return list;
}

/// Name child text, else the "name" attribute, else "null".
std::string ChildThenAttrName(const TiXmlElement* e) {
  std::string name = ChildText(e, "Foundation.Core.ModelElement.name");
  if (name.empty()) name = AttrText(e, "name");
  return name.empty() ? std::string("null") : name;
}

std::string UidOf(const TiXmlElement* e) {
  std::string uid = AttrText(e, "xmi.uuid");
  return uid.empty() ? AttrText(e, "xmi.id") : uid;
}

/// The type named by a type element: a known object's qualified name, else
/// the recorded type name (empty when none).
std::string TypeNameOf(const TiXmlElement* typeElement) {
  std::string ref = AttrText(typeElement, "xmi.idref");
  if (DsmObject* object = objectById().Lookup(ref)) return object->name;
  if (ref.empty()) ref = AttrText(typeElement, "xmi.id");
  return typeNameById().Lookup(ref);
}

/// The only data type element below `node`, or null.
const TiXmlElement* SoleDataType(const TiXmlNode* node) {
  XmiElementList types = Desc(node, {"Foundation.Core.DataType", "UML:DataType"});
  return types.size() == 1 ? types[0] : nullptr;
}

std::string ParameterType(const TiXmlElement* param) {
  XmiElementList holders =
      Desc(param, {"UML:Classifier", "Foundation.Core.Classifier", "UML:StructuralFeature.type"});
  if (holders.empty()) holders = Desc(param, {"UML:Parameter.type"});
  const TiXmlElement* typeElement = nullptr;
  if (holders.size() == 1) {
    typeElement = SoleDataType(holders[0]);
    if (!typeElement) typeElement = holders[0];
  } else {
    typeElement = SoleDataType(param);
  }
  return typeElement ? TypeNameOf(typeElement) : std::string("int");
}

/// Text of the first "UML:Expression" body below `param`, escaped.
std::string ParameterDefault(const TiXmlElement* param) {
  XmiElementList expressions;
  CollectXmiElements(param, "UML:Expression", expressions, true);
  return expressions.empty() ? std::string() : EscapeDsmString(AttrText(expressions[0], "body"));
}

bool IsReturnParameterName(const std::string& name) {
  return name == "return" || name.find(".Return") != std::string::npos ||
         name.find(".return") != std::string::npos;
}

std::string AttributeType(const TiXmlElement* attribute) {
  const TiXmlNode* holder = FindChildNode(attribute, "Foundation.Core.StructuralFeature.type");
  if (!holder) holder = FindChildNode(attribute, "UML:StructuralFeature.type");
  if (!holder) return "String";
  const TiXmlNode* typeNode = nullptr;
  for (std::string_view name : {"Foundation.Core.Classifier", "Foundation.Core.DataType", "UML:DataType",
                                "UML:Classifier", "UML:Class", "XMI.reference"})
    if ((typeNode = FindChildNode(holder, name))) break;
  const TiXmlElement* typeElement = typeNode ? typeNode->ToElement() : SoleDataType(holder);
  if (!typeNode && !typeElement) return "String";
  return TypeNameOf(typeElement);
}

std::string AttributeInitValue(const TiXmlElement* attribute, bool& present) {
  present = false;
  const TiXmlNode* holder = FindChildNode(attribute, "Foundation.Core.Attribute.initialValue");
  if (!holder) holder = FindChildNode(attribute, "UML:Attribute.initialValue");
  const TiXmlNode* expressionNode = FindChildNode(holder, "Foundation.Data_Types.Expression");
  if (!expressionNode) expressionNode = FindChildNode(holder, "UML:Expression");
  if (!expressionNode) return std::string();
  present = true;
  const TiXmlElement* expression = expressionNode->ToElement();
  std::string body = ChildText(expression, "Foundation.Data_Types.Expression.body");
  if (body.empty()) body = AttrText(expression, "body");
  return EscapeDsmString(body);
}

bool IsSkippedClassElement(const TiXmlElement* e) {
  return !e->FirstChild() && AttrText(e, "name").empty();
}

}  // namespace

void ReadXmiOperation(const TiXmlElement* element, DsmObject& object) {
  for (const TiXmlElement* opElement : Desc(element, {"Foundation.Core.Operation", "UML:Operation"})) {
    DsmOperation* op = NewDsmOperation();
    object.operations.push_back(op);
    op->name = ChildThenAttrName(opElement);
    operationById()[AttrText(opElement, "xmi.id")] = op;
    ReadXmiProperties(opElement, *op, std::string());

    for (const TiXmlElement* paramElement :
         Desc(opElement, {"Foundation.Core.Parameter", "UML:Parameter"})) {
      std::string name = ChildText(paramElement, "Foundation.Core.ModelElement.name");
      if (name.empty()) name = AttrText(paramElement, "name");
      if (name.empty()) name = AttrText(paramElement, "kind");
      if (name.empty()) name = "null";
      std::string type = ParameterType(paramElement);
      std::string defaultValue = ParameterDefault(paramElement);
      if (IsReturnParameterName(name)) {
        op->type = type;
        continue;
      }
      DsmParam* param = NewDsmParam();
      op->params.push_back(param);
      paramById()[AttrText(paramElement, "xmi.id")] = param;
      param->name = name;
      param->type = type;
      param->defaultValue = defaultValue;
      ReadXmiProperties(paramElement, *param, std::string());
    }
  }
}

void ReadXmiAttribute(const TiXmlElement* element, DsmObject& object) {
  for (const TiXmlElement* attrElement : Desc(element, {"Foundation.Core.Attribute", "UML:Attribute"})) {
    DsmAttr* attr = NewDsmAttr();
    object.attributes.push_back(attr);
    attributeById()[AttrText(attrElement, "xmi.id")] = attr;
    ReadXmiProperties(attrElement, *attr, std::string());
    attr->name = ChildThenAttrName(attrElement);
    std::string uid = UidOf(attrElement);
    if (!uid.empty()) SetCharacteristic(attr, "attr_uid", uid);
    attr->type = AttributeType(attrElement);
    attr->typeIsInterface = interfaceByQName().Lookup(attr->type) != nullptr;
    bool present = false;
    std::string init = AttributeInitValue(attrElement, present);
    if (present) attr->initValue = init;
  }
}

void ReadXmiInterfaces(const XmiElementList& elements) {
  for (const TiXmlElement* e : elements) {
    if (isXmi10() && !e->FirstChild()) continue;
    std::string id = AttrText(e, "xmi.id");
    if (id.empty()) continue;
    std::string simple = ChildThenAttrName(e);
    DsmObject* object = NewDsmObject();
    object->name = XmiPackagePrefix(e) + simple;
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

void ReadXmiClasses(const XmiElementList& elements) {
  // The object made for each element, null for a skipped one.
  std::vector<DsmObject*> made(elements.size(), nullptr);
  for (size_t i = 0; i < elements.size(); ++i) {
    const TiXmlElement* e = elements[i];
    if (IsSkippedClassElement(e)) continue;
    std::string id = AttrText(e, "xmi.id");
    std::string simple = AttrText(e, "name");
    if (simple.empty()) simple = ChildText(e, "Foundation.Core.ModelElement.name");
    if (simple.empty()) simple = "null";
    DsmObject* object = NewDsmObject();
    made[i] = object;
    importedObjects().push_back(object);
    if (!id.empty()) objectById()[id] = object;
    SetCharacteristic(object, "uid", UidOf(e));
    std::string prefix = XmiPackagePrefix(e);
    for (const TiXmlElement* tv :
         Desc(FindChildNode(e, "UML:ModelElement.taggedValue"), {"UML:TaggedValue"})) {
      if (AttrText(tv, "tag") == "owner") {
        SetCharacteristic(object, "outer~class~id", AttrText(tv, "value"));
        break;
      }
    }
    object->name = prefix + simple;
    classByQName()[object->name] = object;
    SetFlag(object, "is_entity");
    object->simpleName = simple;
    SetCharacteristic(object, "simplename", simple);
    ReadXmiProperties(e, *object, "obj_");
  }

  // Nested classes: only the outer class's simple name goes in, so the order
  // of the visits does not matter.
  for (DsmObject* object : importedObjects()) {
    std::string outerId = GetCharacteristic(object, "outer~class~id");
    if (outerId.empty()) continue;
    DsmObject* outer = objectById().Lookup(outerId);
    if (!outer) continue;
    std::string outerName = GetCharacteristic(outer, "simplename");
    std::string innerName = GetCharacteristic(object, "simplename");
    classByQName().Erase(object->name);
    auto at = object->name.rfind(innerName);
    if (at != std::string::npos) object->name.replace(at, innerName.size(), outerName + "." + innerName);
    classByQName()[object->name] = object;
    RemoveCharacteristic(object, "outer~class~id");
  }

  for (size_t i = 0; i < elements.size(); ++i) {
    const TiXmlElement* e = elements[i];
    if (IsSkippedClassElement(e)) continue;
    std::string id = AttrText(e, "xmi.id");
    DsmObject* object = id.empty() ? made[i] : objectById().Lookup(id);
    if (!object) continue;
    ReadXmiAttribute(e, *object);
    ReadXmiOperation(e, *object);
  }
}

}  // namespace imp
