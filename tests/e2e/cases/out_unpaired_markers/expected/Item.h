// BEGIN-UID. Item.a
    return 1;
// BEGIN-UID. Item.b
    return 2;
// END-UID. Item.b
