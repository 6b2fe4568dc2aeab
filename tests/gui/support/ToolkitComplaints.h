#pragma once

// The toolkit's complaints as test failures (see ToolkitComplaints.cpp).

namespace guitest {

// Passes stderr through a watcher process that counts the warnings and criticals
// of GTK, GDK, GObject, GLib and Pango and the drawing library's reports. Called
// once by the test main, before any thread starts: it forks.
void FailOnToolkitComplaints();
// Fails the running test for each complaint written to stderr since the last call
// (none before FailOnToolkitComplaints). The test main calls it as each test ends.
void ExpectNoToolkitComplaint();

}  // namespace guitest
