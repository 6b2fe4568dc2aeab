// The shell tests' veth pair, built into this program for the live event log test.
#include "tests/gui/shell/VethPair.cpp"
