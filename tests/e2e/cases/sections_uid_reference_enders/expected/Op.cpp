// BEGIN-UID. Op.operator==
    // body
// END-UID. Op.operator==
// BEGIN-UID. Op.operator|
|    // body
// END-UID. Op.operator|
// BEGIN-UID. Op.is#is_set
    // body
// END-UID. Op.is#is_set
// BEGIN-UID. Op.map{k}
    // body
// END-UID. Op.map{k}
// BEGIN-UID. Op.operator[]
    hand_5();
// END-UID. Op.operator[]
// BEGIN-UID. Op.long name
    // body
// END-UID. Op.long name
// BEGIN-UID. Op.operator+
    hand_7();
// END-UID. Op.operator+
