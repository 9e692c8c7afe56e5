// BEGIN-UID. Order.total
    hand_total();
// END-UID. Order.total
