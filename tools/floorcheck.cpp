// Links one floor of the program whole, with only the floors below it: a
// call that goes up a floor is left unresolved, and the build stops there.
int main() { return 0; }
