// The floor of the cold-start benchmarks: a program that does nothing, linked as `grell` is (the
// same libraries, the classes that register themselves at start).
int main() {
    return 0;
}
