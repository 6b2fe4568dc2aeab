# Sources left out of the unity batches: each defines a file-local name (a table,
# a helper, a constant) that another source of its target defines too. Give such a
# name a distinctive spelling and drop the file from this list.
set(TARVINE_UNITY_SOLO
    tests/gui/base/ActionEditorsTest.cpp
    tests/gui/base/DisabledPanelTest.cpp
    tests/gui/events/PacketEventEndToEndTest.cpp
    tests/gui/events/StatEventListTest.cpp
    tests/gui/filters/FilterPickerTest.cpp
    tests/gui/filters/RuleTreeTest.cpp
    tests/gui/hosts/LayeredViewTest.cpp
    tests/gui/hosts/MatrixMapTest.cpp
    tests/gui/kit/TitleBarTest.cpp
    tests/gui/options/OptionsDlgTest.cpp
    tests/gui/overview/GraphViewsTest.cpp
    tests/gui/overview/OverviewPageTest.cpp
    tests/gui/overview/OverviewPanelTest.cpp
    tests/gui/packet/QQListCtrlTest.cpp
)
