// BEGIN-UID. Op.operator==
    hand_1();
// END-UID. Op.operator==
// BEGIN-UID. Op.operator|
|    hand_2();
// END-UID. Op.operator|
// BEGIN-UID. Op.is#is_set
    hand_3();
// END-UID. Op.is#is_set
// BEGIN-UID. Op.map{k}
    hand_4();
// END-UID. Op.map{k}
// BEGIN-UID. Op.operator[]
    hand_5();
// END-UID. Op.operator[]
// BEGIN-UID. Op.long name
    hand_6();
// END-UID. Op.long name
// BEGIN-UID. Op.operator+
    hand_7();
// END-UID. Op.operator+
