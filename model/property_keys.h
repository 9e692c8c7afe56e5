#pragma once

#include "foundation/istr.h"

/// The interned keys that model elements test by identity. The enumerators follow the
/// key table's order; a '.' in the key text is written '_' here (rtype_kind is "rtype.kind").
enum class DsmKey : int {
    None = -1,
    action, ancestors, all, assignments, attributes, body, body_text, characteristics,
    children, classes, default_val, descendents, event, events, flows, foreign_defs,
    functions, has_action, has_body, has_attributes, has_default_val, has_flows,
    has_functions, has_init, has_refd_obj, has_refd_attr, has_objects, has_parent,
    has_parents, has_children, has_states, has_params, has_processes, has_pragmas,
    has_literals, has_namespaces, has_foreign_defs, has_instances, has_return, init_val,
    instances, is_default, is_foreign, is_inflow, is_local, is_outflow, is_terminal, kind,
    literals, model, name, namespaces, new_attribute, new_function, new_parameter,
    new_namespace, new_object, not_used, objects, owner, owners, params, parents, pragmas,
    processes, qname, refd_attr, refd_obj, rtypes, state_txs, state_actions,
    rtype_is_foreign, rtype_is_local, rtype_kind, rtype_type, rtype_refd_obj,
    src_dest_name, states, target_state, text, transitions, type, type_decl,
    used_by_attributes, used_by_objects, used_objects, value, values, uid, is_event, is_str,
    is_pragma, is_foreign_def, is_attribute, is_param, is_rtype, is_function, is_tx,
    is_action, is_state, is_process, is_flow, is_object, is_class, is_namespace,
    is_instance, is_literal, is_model,
    Count
};

/// The table of property keys, interned on first use and never released.
class DsmPropertyKeys {
public:
    /// The interned key of a table entry.
    static const IStr& Key(DsmKey k);
    /// The key text of a table entry ("rtype.kind" for DsmKey::rtype_kind).
    static const char* Text(DsmKey k);
    /// Which table entry a key is (identity lookup, constant time); DsmKey::None otherwise.
    static DsmKey Find(const IStr& key);
    /// Interns the whole table; later calls do nothing. Every accessor calls it.
    static void Init();
};

/// Shorthands: the interned key of a table entry, and the entry an interned key is.
inline const IStr& Key(DsmKey k) { return DsmPropertyKeys::Key(k); }
inline DsmKey KeyOf(const IStr& key) { return DsmPropertyKeys::Find(key); }
