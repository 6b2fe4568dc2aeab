// The shell tests' veth pair, built into this program for the live host list test.
#include "tests/gui/shell/VethPair.cpp"
