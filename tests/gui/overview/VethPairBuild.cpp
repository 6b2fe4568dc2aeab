// The shell tests' veth pair, built into this program for the live monitor overview test.
#include "tests/gui/shell/VethPair.cpp"
