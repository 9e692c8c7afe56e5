// BEGIN-UID. ts
hand-written ts
// END-UID. ts
