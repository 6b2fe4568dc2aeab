// The shell tests' veth pair, built into this program for the live pane test.
#include "tests/gui/shell/VethPair.cpp"
