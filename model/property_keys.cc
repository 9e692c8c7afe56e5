/*
 * Interns a fixed table of property key texts on first use and maps between DsmKey enumerators and
 * those interned keys in both directions. Key returns the interned IStr at the enumerator's index,
 * Text returns the raw text, and Find looks a key up by its handle address in a hash map built
 * beside the array. Init only forces the table into existence, and every accessor reaches the same
 * lazily made instance.
 */
#include "model/property_keys.h"

#include <unordered_map>

namespace {

// Indexed by DsmKey's integer value, so the order of entries must follow the enum's order; the
// asserts below check only the count, not the order.
constexpr const char* kKeyTexts[] = {
    "action",
    "ancestors",
    "all",
    "assignments",
    "attributes",
    "body",
    "body_text",
    "characteristics",
    "children",
    "classes",
    "default_val",
    "descendents",
    "event",
    "events",
    "flows",
    "foreign_defs",
    "functions",
    "has_action",
    "has_body",
    "has_attributes",
    "has_default_val",
    "has_flows",
    "has_functions",
    "has_init",
    "has_refd_obj",
    "has_refd_attr",
    "has_objects",
    "has_parent",
    "has_parents",
    "has_children",
    "has_states",
    "has_params",
    "has_processes",
    "has_pragmas",
    "has_literals",
    "has_namespaces",
    "has_foreign_defs",
    "has_instances",
    "has_return",
    "init_val",
    "instances",
    "is_default",
    "is_foreign",
    "is_inflow",
    "is_local",
    "is_outflow",
    "is_terminal",
    "kind",
    "literals",
    "model",
    "name",
    "namespaces",
    "new_attribute",
    "new_function",
    "new_parameter",
    "new_namespace",
    "new_object",
    "not_used",
    "objects",
    "owner",
    "owners",
    "params",
    "parents",
    "pragmas",
    "processes",
    "qname",
    "refd_attr",
    "refd_obj",
    "rtypes",
    "state_txs",
    "state_actions",
    "rtype.is_foreign",
    "rtype.is_local",
    "rtype.kind",
    "rtype.type",
    "rtype.refd_obj",
    "src_dest_name",
    "states",
    "target_state",
    "text",
    "transitions",
    "type",
    "type_decl",
    "used_by_attributes",
    "used_by_objects",
    "used_objects",
    "value",
    "values",
    "uid",
    "is_event",
    "is_str",
    "is_pragma",
    "is_foreign_def",
    "is_attribute",
    "is_param",
    "is_rtype",
    "is_function",
    "is_tx",
    "is_action",
    "is_state",
    "is_process",
    "is_flow",
    "is_object",
    "is_class",
    "is_namespace",
    "is_instance",
    "is_literal",
    "is_model",
};

constexpr int kKeyCount = static_cast<int>(DsmKey::Count);
static_assert(sizeof(kKeyTexts) / sizeof(kKeyTexts[0]) == kKeyCount, "one text per key");
static_assert(kKeyCount == 108);

// Each interned key sits beside a map from its handle to its enumerator, so Find matches by handle
// identity and not by comparing text.
struct KeyTable {
    IStr keys[kKeyCount];
    std::unordered_map<const AString*, DsmKey> index;

    KeyTable() {
        // Reserves well above the 108 entries, so filling the map never rehashes.
        index.reserve(kKeyCount * 2);
        for (int i = 0; i < kKeyCount; ++i) {
            keys[i] = IStr(kKeyTexts[i]);
            index.emplace(keys[i].Handle(), static_cast<DsmKey>(i));
        }
    }
};

// Never destroyed: elements may still ask for keys while the process exits.
KeyTable& Table() {
    // Made on the first call and never freed; a function-local static is initialised exactly once,
    // even with concurrent first calls.
    static KeyTable* table = new KeyTable;
    return *table;
}

}  // namespace

void DsmPropertyKeys::Init() { Table(); }

// k must be a real entry, neither None nor Count, because its value indexes the array directly.
const IStr& DsmPropertyKeys::Key(DsmKey k) { return Table().keys[static_cast<int>(k)]; }

const char* DsmPropertyKeys::Text(DsmKey k) { return kKeyTexts[static_cast<int>(k)]; }

DsmKey DsmPropertyKeys::Find(const IStr& key) {
    const auto& index = Table().index;
    auto it = index.find(key.Handle());
    // Any key whose handle is not one of the table's handles gives None.
    return it == index.end() ? DsmKey::None : it->second;
}
