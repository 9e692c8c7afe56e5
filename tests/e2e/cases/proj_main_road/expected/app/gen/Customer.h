struct Customer {
    string name;
};
