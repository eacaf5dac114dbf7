// Ostinel's entry point: the command line is not read; the answer is the exit code.
#include "Ostinel/InstanceDetector.h"

int main() {
    return InstanceDetectorMain();
}
