// BEGIN-UID. Order.total
    // total
// END-UID. Order.total
