// BEGIN-UID. shop.Cart.total
    return 0;
// END-UID. Cart.total
