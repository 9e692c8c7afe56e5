// BEGIN-UID. Order.read
    hand_read();
// END-UID. Order.read
