void Till::add() {
// BEGIN-UID. Till.add long long
    // add
// END-UID. Till.add long long
}
