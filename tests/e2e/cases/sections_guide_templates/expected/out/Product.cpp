// Product.cpp, generated from shop
void Product::discount(long long amount) {
// BEGIN-UID. Product.discount.long_long
    hand_1();
// END-UID. Product.discount.long_long
}
void Product::discount(long long amount, long long limit) {
// BEGIN-UID. Product.discount.long_long.long_long
    hand_2();
// END-UID. Product.discount.long_long.long_long
}
void Product::rename(const std::string& name, Map<String, Integer> tally) {
// BEGIN-UID. Product.rename.const_std::string&.Map<String,_Integer>
    hand_3();
// END-UID. Product.rename.const_std::string&.Map<String,_Integer>
}
void Product::feed(chan int c) {
// BEGIN-UID. Product.feed.chan_int
    hand_4();
// END-UID. Product.feed.chan_int
}
void Product::reset() {
// BEGIN-UID. Product.reset
    hand_5();
// END-UID. Product.reset
}
void Product::operator==(Product other) {
// BEGIN-UID. Product.operator_eq_eq.Product
    hand_6();
// END-UID. Product.operator_eq_eq.Product
}
void Product::operator=(Product other) {
// BEGIN-UID. Product.operator_eq.Product
    hand_7();
// END-UID. Product.operator_eq.Product
}
void Product::operator+=(Product other) {
// BEGIN-UID. Product.operator+_eq.Product
    hand_8();
// END-UID. Product.operator+_eq.Product
}
void Product::operator|(Product other) {
// BEGIN-UID. Product.operator_or.Product
    hand_9();
// END-UID. Product.operator_or.Product
}
