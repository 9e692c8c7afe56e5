// BEGIN-UID. Order.kind
    hand_todo();
// END-UID. Order.kind
