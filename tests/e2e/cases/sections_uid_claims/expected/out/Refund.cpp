void Refund::close() {
// BEGIN-UID. Order.close
    ship();
// END-UID. Order.close
}
