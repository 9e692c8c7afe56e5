// BEGIN-UID. Order.price.long long
    // price
// END-UID. Order.price.long long
