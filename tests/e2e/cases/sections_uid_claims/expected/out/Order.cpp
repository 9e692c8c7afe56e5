void Order::close() {
// BEGIN-UID. Order.close
    ship();
// END-UID. Order.close
}
