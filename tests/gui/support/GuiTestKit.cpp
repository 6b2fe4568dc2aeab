#include "tests/gui/support/GuiTestKit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "gui/kit/GuiConfig.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/include/IGeneralConfig.h"

namespace guitest {

namespace {
std::string g_testHome;
}

void SetTestHome(const std::string& folder) {
    g_testHome = folder;
}

std::string TestHome() {
    return g_testHome;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
    // Idle handlers (deferred layout, delayed window deletion) run too.
    wxTheApp->ProcessIdle();
}

static wxString ScreenshotPath(const wxString& name) {
    const wxString dir = TARVINE_SCREENSHOT_DIR;
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return dir + "/" + name + ".png";
}

wxString SaveBitmap(const wxBitmap& bitmap, const wxString& name) {
    if (!bitmap.IsOk()) {
        return wxString();
    }
    const wxString path = ScreenshotPath(name);
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

wxString SaveScreenshot(wxWindow* window, const wxString& name) {
    if (window == nullptr || !window->IsShownOnScreen()) {
        return wxString();
    }
    window->Update();
    Pump(100);
    // Read back from the screen: what a person would see, children and native
    // controls included.
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return SaveBitmap(bitmap, name);
}

wxBitmap PaintToBitmap(const wxSize& size, const std::function<void(wxDC&)>& draw,
                       const wxColour& background) {
    wxBitmap bitmap(size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxColour PixelAt(const wxBitmap& bitmap, int x, int y) {
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void Click(wxWindow* window, wxPoint point) {
    if (point == wxDefaultPosition) {
        const wxSize size = window->GetClientSize();
        point = wxPoint(size.x / 2, size.y / 2);
    }
    wxUIActionSimulator simulator;
    simulator.MouseMove(window->ClientToScreen(point));
    Pump(30);
    simulator.MouseClick();
    Pump(50);
}

TestFrame::TestFrame(const wxSize& size, const wxString& title)
    : m_frame(new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size)) {
    m_frame->Show();
    PumpUntil([this] { return m_frame->IsShownOnScreen(); }, 2000);
}

TestFrame::~TestFrame() {
    if (m_frame) {
        m_frame->Destroy();
        PumpUntil([this] { return !m_frame; }, 2000);
    }
}

ModalAnswer::ModalAnswer(std::function<void(wxDialog&)> answer) : m_answer(std::move(answer)) {
    Register();
}

ModalAnswer::~ModalAnswer() {
    Unregister();
}

int ModalAnswer::Enter(wxDialog* dialog) {
    ++m_count;
    wxWeakRef<wxDialog> target(dialog);
    // Runs inside the dialog's modal loop, once the dialog is on screen.
    wxTheApp->CallAfter([this, target] {
        if (target) {
            PumpUntil([&] { return !target || target->IsShownOnScreen(); }, 2000);
        }
        if (target) {
            m_answer(*target);
        }
    });
    return wxID_NONE;  // show the dialog as usual
}

bool PressButton(wxWindow* window, int id) {
    auto* button = dynamic_cast<wxButton*>(window->FindWindow(id));
    if (button == nullptr) {
        return false;
    }
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

TestConfig::TestConfig() {
    Open();
}

TestConfig::~TestConfig() {
    SetConfigManager(nullptr);
}

IGeneralConfig& TestConfig::General() {
    return *m_manager->GetGeneralConfig();
}

void TestConfig::Reopen() {
    SetConfigManager(nullptr);
    m_manager.reset();  // saves what changed
    Open();
}

void TestConfig::Open() {
    m_manager = std::make_unique<ConfigManagerLocal>();
    m_manager->SetBaseDir(TestHome() + "program");
    m_manager->LoadAll();
    SetConfigManager(m_manager.get());
}

}  // namespace guitest
