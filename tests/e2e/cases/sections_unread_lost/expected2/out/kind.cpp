// BEGIN-UID. Order.kind
    // todo
// END-UID. Order.kind
