#pragma once

// The toolkit's complaints as test failures (see ToolkitComplaints.cpp).

namespace guitest {

// Passes stderr through a watcher process that counts the warnings and criticals
// of GTK, GDK, GObject and Pango, GLib's criticals and the drawing library's
// reports. Called
// once by the test main, before any thread starts: it forks.
void FailOnToolkitComplaints();
// Fails the running test for each complaint written to stderr since the last call
// (none before FailOnToolkitComplaints), but those of the toolkit's own windows
// made in this test or the one before (NoticeToolkitWindows), each allowed by its
// whole message and printed with its count. The test main calls it as each test
// ends.
void ExpectNoToolkitComplaint();
// The same once the tests have run and the toolkit has gone: the complaints of the
// exit, printed; their number. The test main fails the program on any.
int CountToolkitComplaintsAtExit();
// Notes each of the toolkit's own windows whose complaints are allowed (a file
// chooser) as it is made. Called once by the test main, after the toolkit started.
void NoticeToolkitWindows();

}  // namespace guitest
