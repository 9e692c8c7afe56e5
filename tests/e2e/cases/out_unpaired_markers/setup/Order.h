// BEGIN-UID. Order.a
    return 1;
// END-UID. Order.a
    return total * 2;
// END-UID. Order.b
