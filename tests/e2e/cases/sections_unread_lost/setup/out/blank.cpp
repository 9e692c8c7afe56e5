// BEGIN-UID. Order.price.long long
    hand_price();
// END-UID. Order.price.long long
