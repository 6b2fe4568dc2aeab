#include "tests/gui/support/GuiTestKit.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataview.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <thread>

#include "gui/contributes/treelistctrl.h"
#include "gui/contributes/treelistheaderwindow.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/ProgramLog.h"
#include "gui/kit/WindowPlacement.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/include/IGeneralConfig.h"

namespace guitest {

namespace {

// A top-level window the user can click: shown and realised. Under a window
// manager the toolkit shows a new window only once the manager has told it the
// frame's size, so "shown" alone comes before the window is there to click.
bool OnScreen(wxWindow* window) {
    return window != nullptr && window->IsShownOnScreen() && window->GTKGetDrawingWindow() != nullptr;
}

// Whether the toolkit has had the window's map event: the server shows it.
bool Mapped(wxWindow* window) {
    using MappedFn = int (*)(void* widget);
    static const auto mapped = reinterpret_cast<MappedFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    return mapped == nullptr || (window->GetHandle() != nullptr && mapped(window->GetHandle()) != 0);
}

std::string g_testHome;

}  // namespace

void SetTestHome(const std::string& folder) {
    g_testHome = folder;
}

std::string TestHome() {
    return g_testHome;
}

int UnshownAnswers::Enter(wxDialog* dialog) {
    if (auto* box = dynamic_cast<MessageDialogEx*>(dialog)) {
        told.push_back(box->GetMessage());
        styles.push_back(box->GetStyle());
        return wxID_OK;
    }
    if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
        if (filePath.empty()) {
            return wxID_CANCEL;
        }
        file->SetPath(filePath);
        return wxID_OK;
    }
    others.push_back(dialog->GetClassInfo()->GetClassName());
    return wxID_CANCEL;
}

ProgramLogInstalled::ProgramLogInstalled() {
    ProgramLog::Install();
}

ProgramLogInstalled::~ProgramLogInstalled() {
    delete wxLog::SetActiveTarget(new wxLogStderr);
}

NoNewThreads::NoNewThreads() {
    pthread_getattr_default_np(&m_saved);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    m_inForce = pthread_attr_setstacksize(&huge, size_t(1) << 60) == 0 && pthread_setattr_default_np(&huge) == 0;
    pthread_attr_destroy(&huge);
}

NoNewThreads::~NoNewThreads() {
    End();
    pthread_attr_destroy(&m_saved);
}

void NoNewThreads::End() {
    if (m_inForce) {
        pthread_setattr_default_np(&m_saved);
        m_inForce = false;
    }
}

// Whether a window manager says it runs on the display: the root window names its
// check window (read through Xlib, which the toolkit has loaded).
bool WindowManagerRuns() {
    using DisplayFn = void* (*)();
    using AtomFn = unsigned long (*)(void*, const char*, int);
    using RootFn = unsigned long (*)(void*);
    using PropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                               int*, unsigned long*, unsigned long*, unsigned char**);
    using FreeFn = int (*)(void*);
    static const auto display = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    static const auto atom = reinterpret_cast<AtomFn>(dlsym(RTLD_DEFAULT, "XInternAtom"));
    static const auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
    static const auto property = reinterpret_cast<PropertyFn>(dlsym(RTLD_DEFAULT, "XGetWindowProperty"));
    static const auto release = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "XFree"));
    if (!display || !atom || !root || !property || !release || display() == nullptr) {
        return false;
    }
    void* x = display();
    unsigned long type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = property(x, root(x), atom(x, "_NET_SUPPORTING_WM_CHECK", 0), 0, 1, 0, 0 /* AnyPropertyType */,
                                &type, &format, &items, &after, &data);
    const bool runs = status == 0 && items == 1 && data != nullptr && *reinterpret_cast<unsigned long*>(data) != 0;
    if (data != nullptr) {
        release(data);
    }
    return runs;
}

void ClickTitleBarClose(wxWindow* window) {
    const wxRect outer = window->GetScreenRect();
    const wxPoint client = window->ClientToScreen(wxPoint(0, 0));
    const int title = std::max(client.y - outer.y, 8);
    // The close button is about a title's height wide, a frame's border in from the
    // right edge.
    const int border = std::max(outer.GetRight() - (client.x + window->GetClientSize().x - 1), 0);
    wxUIActionSimulator mouse;
    MovePointer(mouse, wxPoint(outer.GetRight() - border - title / 2, outer.y + title / 2));
    MouseClick();
}

bool PumpUntil(const std::function<bool()>& condition) {
    return HandleEventsUntil(condition, HangGuard());
}

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    HandleEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, HangGuard());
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

wxString SaveScreen(const wxString& name) {
    // The server's own image of the root window, read afresh (the toolkit's screen
    // context can hand back what it read the first time).
    using RootFn = void* (*)();
    using SideFn = int (*)(void*);
    using PixbufFn = void* (*)(void*, int, int, int, int);
    using SaveFn = int (*)(void*, const char*, const char*, void**, ...);
    using UnrefFn = void (*)(void*);
    static const auto root = reinterpret_cast<RootFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    static const auto width = reinterpret_cast<SideFn>(dlsym(RTLD_DEFAULT, "gdk_window_get_width"));
    static const auto height = reinterpret_cast<SideFn>(dlsym(RTLD_DEFAULT, "gdk_window_get_height"));
    static const auto grab = reinterpret_cast<PixbufFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    static const auto save = reinterpret_cast<SaveFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_save"));
    static const auto unref = reinterpret_cast<UnrefFn>(dlsym(RTLD_DEFAULT, "g_object_unref"));
    if (root && width && height && grab && save && unref && root() != nullptr) {
        Settle();
        void* window = root();
        if (void* pixbuf = grab(window, 0, 0, width(window), height(window))) {
            const wxString path = ScreenshotPath(name);
            const bool saved = save(pixbuf, path.utf8_str(), "png", nullptr, nullptr) != 0;
            unref(pixbuf);
            if (saved) {
                return path;
            }
        }
    }
    wxScreenDC screen;
    const wxSize size = wxGetDisplaySize();
    wxBitmap whole(size, 24);
    wxMemoryDC copy(whole);
    copy.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    copy.SelectObject(wxNullBitmap);
    return SaveBitmap(whole, name);
}

// GTK draws a tree view's column headers only in its own expose: a tree view drawn
// into another surface leaves them blank. Each visible header button of the data
// views under window is drawn over it, where it stands and clipped to its view.
static void DrawDataViewHeaders(wxWindow* window, void* top, void* cairo) {
    using DrawFn = void (*)(void* widget, void* cairo);
    using CountFn = int (*)(void* treeView);
    using ColumnFn = void* (*)(void* treeView, int n);
    using ButtonFn = void* (*)(void* column);
    using BoolFn = int (*)(void* widget);
    using TranslateFn = int (*)(void* from, void* to, int x, int y, int* toX, int* toY);
    using WidthFn = int (*)(void* widget);
    using CairoFn = void (*)(void* cairo);
    using TranslateCairoFn = void (*)(void* cairo, double x, double y);
    using RectangleFn = void (*)(void* cairo, double x, double y, double width, double height);
    static const auto draw = reinterpret_cast<DrawFn>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    static const auto count = reinterpret_cast<CountFn>(dlsym(RTLD_DEFAULT, "gtk_tree_view_get_n_columns"));
    static const auto column = reinterpret_cast<ColumnFn>(dlsym(RTLD_DEFAULT, "gtk_tree_view_get_column"));
    static const auto button =
        reinterpret_cast<ButtonFn>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    static const auto drawable = reinterpret_cast<BoolFn>(dlsym(RTLD_DEFAULT, "gtk_widget_is_drawable"));
    static const auto translate =
        reinterpret_cast<TranslateFn>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
    static const auto width =
        reinterpret_cast<WidthFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static const auto height =
        reinterpret_cast<WidthFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    static const auto save = reinterpret_cast<CairoFn>(dlsym(RTLD_DEFAULT, "cairo_save"));
    static const auto restore = reinterpret_cast<CairoFn>(dlsym(RTLD_DEFAULT, "cairo_restore"));
    static const auto clip = reinterpret_cast<CairoFn>(dlsym(RTLD_DEFAULT, "cairo_clip"));
    static const auto move = reinterpret_cast<TranslateCairoFn>(dlsym(RTLD_DEFAULT, "cairo_translate"));
    static const auto rectangle = reinterpret_cast<RectangleFn>(dlsym(RTLD_DEFAULT, "cairo_rectangle"));
    if (!draw || !count || !column || !button || !drawable || !translate || !width || !height || !save ||
        !restore || !clip || !move || !rectangle) {
        return;
    }
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) {
            continue;
        }
        DrawDataViewHeaders(child, top, cairo);
        auto* view = dynamic_cast<wxDataViewCtrl*>(child);
        void* tree = view != nullptr ? static_cast<void*>(view->GtkGetTreeView()) : nullptr;
        int viewX = 0;
        int viewY = 0;
        if (tree == nullptr || !drawable(tree) || !translate(tree, top, 0, 0, &viewX, &viewY)) {
            continue;
        }
        for (int i = 0; i < count(tree); ++i) {
            void* header = button(column(tree, i));
            int x = 0;
            int y = 0;
            if (header == nullptr || !drawable(header) || !translate(header, top, 0, 0, &x, &y)) {
                continue;
            }
            save(cairo);
            rectangle(cairo, viewX, viewY, width(tree), height(tree));
            clip(cairo);
            move(cairo, x, y);
            draw(header, cairo);
            restore(cairo);
        }
    }
}

// The toolkit's own rendering of a widget and its children into an image, as
// GTK draws it on screen. The calls are looked up at run time: the GTK and cairo
// libraries are loaded with wx, their headers are not needed.
static wxBitmap RenderWithToolkit(wxWindow* window) {
    using DrawFn = void (*)(void* widget, void* cairo);
    using SurfaceCreateFn = void* (*)(int format, int width, int height);
    using CreateFn = void* (*)(void* surface);
    using FreeFn = void (*)(void*);
    using DataFn = unsigned char* (*)(void* surface);
    using StrideFn = int (*)(void* surface);
    static const auto draw = reinterpret_cast<DrawFn>(dlsym(RTLD_DEFAULT, "gtk_widget_draw"));
    static const auto surfaceCreate =
        reinterpret_cast<SurfaceCreateFn>(dlsym(RTLD_DEFAULT, "cairo_image_surface_create"));
    static const auto create = reinterpret_cast<CreateFn>(dlsym(RTLD_DEFAULT, "cairo_create"));
    static const auto destroy = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "cairo_destroy"));
    static const auto flush = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "cairo_surface_flush"));
    static const auto surfaceDestroy = reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "cairo_surface_destroy"));
    static const auto data = reinterpret_cast<DataFn>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_data"));
    static const auto stride = reinterpret_cast<StrideFn>(dlsym(RTLD_DEFAULT, "cairo_image_surface_get_stride"));
    using WidgetFn = void* (*)(void* widget);
    using CheckFn = void (*)(void* container);
    struct Requisition {
        int width;
        int height;
    };
    using PreferredFn = void (*)(void* widget, Requisition* minimum, Requisition* natural);
    using ExtentFn = int (*)(void* widget);
    static const auto toplevel = reinterpret_cast<WidgetFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
    static const auto checkResize = reinterpret_cast<CheckFn>(dlsym(RTLD_DEFAULT, "gtk_container_check_resize"));
    static const auto preferred =
        reinterpret_cast<PreferredFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_size"));
    static const auto width = reinterpret_cast<ExtentFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static const auto height = reinterpret_cast<ExtentFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    if (!draw || !surfaceCreate || !create || !destroy || !flush || !surfaceDestroy || !data || !stride ||
        !toplevel || !checkResize || !preferred || !width || !height || window->GetHandle() == nullptr) {
        return wxBitmap();
    }
    // The toolkit draws only what it has allocated: a control whose size changed
    // since the last frame (a label or progress given new text as the events
    // were pumped) waits for the window's next layout, and drawing before it is a
    // fault. The window's layout is done now, as the next frame would do it; a
    // window that has grown past its size waits for the window manager's answer
    // to its new size before it lays out, so that answer is awaited first.
    void* top = toplevel(window->GetHandle());
    const auto laidOut = [&] {
        checkResize(top);
        Requisition minimum{0, 0};
        preferred(top, &minimum, nullptr);
        return minimum.width <= width(top) && minimum.height <= height(top);
    };
    if (!laidOut()) {
        WaitUntil(laidOut, "the window laid out at the size it has grown to");
    }
    const wxSize size = window->GetSize();
    void* surface = surfaceCreate(0 /* CAIRO_FORMAT_ARGB32 */, size.x, size.y);
    void* cairo = create(surface);
    draw(window->GetHandle(), cairo);
    DrawDataViewHeaders(window, window->GetHandle(), cairo);
    destroy(cairo);
    flush(surface);
    // Premultiplied ARGB in native (little-endian) order, laid on white.
    wxImage image(size);
    const unsigned char* pixels = data(surface);
    const int step = stride(surface);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* p = pixels + y * step + x * 4;
            const int blank = 255 - p[3];
            image.SetRGB(x, y, p[2] + blank, p[1] + blank, p[0] + blank);
        }
    }
    surfaceDestroy(surface);
    return wxBitmap(image);
}

wxString SaveScreenshot(wxWindow* window, const wxString& name) {
    if (window == nullptr || !window->IsShownOnScreen()) {
        return wxString();
    }
    // A window the manager has not answered yet is not laid out, and the toolkit
    // refuses to draw what it has not allocated.
    if (wxWindow* top = wxGetTopLevelParent(window); top != nullptr) {
        WaitUntilPlaced(top);
    }
    window->Update();
    Settle();
    // The toolkit draws the window afresh: the screen may still hold pixels of a
    // window that stood there before, until this one's first paint reaches it.
    if (const wxBitmap rendered = RenderWithToolkit(window); rendered.IsOk()) {
        return SaveBitmap(rendered, name);
    }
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

namespace {

void CollectCutOff(wxWindow* top, wxWindow* window, std::vector<std::string>& found) {
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) {
            continue;
        }
        const wxRect client = top->GetClientRect();
        wxRect rect = child->GetScreenRect();
        rect.SetPosition(top->ScreenToClient(rect.GetPosition()));
        const std::string name = wxString(child->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
                                 child->GetLabel().utf8_string() + "\"";
        if (!client.Contains(rect)) {
            found.push_back(name + wxString::Format(" at (%d,%d %dx%d) outside the client area %dx%d", rect.x,
                                                    rect.y, rect.width, rect.height, client.width, client.height)
                                       .utf8_string());
        }
        const bool labelled = child->IsKindOf(wxCLASSINFO(wxButton)) || child->IsKindOf(wxCLASSINFO(wxCheckBox)) ||
                              child->IsKindOf(wxCLASSINFO(wxRadioButton)) ||
                              child->IsKindOf(wxCLASSINFO(wxStaticText));
        const wxSize best = child->GetBestSize();
        if (labelled && (rect.width < best.x || rect.height < best.y)) {
            found.push_back(name + wxString::Format(" is %dx%d, needs %dx%d", rect.width, rect.height, best.x, best.y)
                                       .utf8_string());
        }
        CollectCutOff(top, child, found);
    }
}

}  // namespace

std::vector<std::string> CutOffControls(wxWindow* window) {
    std::vector<std::string> found;
    CollectCutOff(window, window, found);
    return found;
}

namespace {

std::string LayoutName(wxWindow* window) {
    wxString label = window->GetLabel();
    if (label.empty()) {
        label = window->GetName();
    }
    return wxString(window->GetClassInfo()->GetClassName()).utf8_string() + " \"" + label.utf8_string() + "\"";
}

// What a header drawn by the toolkit's renderer needs beside its text: its margins
// and the button's frame.
constexpr int kRendererHeaderMargin = 8;

// The width the native header of a data view column asks for its title (and sort
// arrow), through the toolkit looked up at run time as for the screenshots; 0
// when it cannot be asked.
int LayoutNativeTitleWidth(wxDataViewColumn* column) {
    using ButtonFn = void* (*)(void* column);
    using PreferredFn = void (*)(void* widget, int* minimum, int* natural);
    static const auto button = reinterpret_cast<ButtonFn>(dlsym(RTLD_DEFAULT, "gtk_tree_view_column_get_button"));
    static const auto preferred =
        reinterpret_cast<PreferredFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    void* handle = column->GetGtkHandle();
    if (button == nullptr || preferred == nullptr || handle == nullptr) {
        return 0;
    }
    void* widget = button(handle);
    if (widget == nullptr) {
        return 0;
    }
    int minimum = 0;
    int natural = 0;
    preferred(widget, &minimum, &natural);
    return natural;
}

// Whether window scrolls with the toolkit's overlay bars, drawn only while the
// pointer moves over it (so a column past its edge looks like none), through the
// toolkit looked up at run time; false for a window that is no scrolled window.
bool LayoutHidesScrollBars(wxWindow* window) {
    using TypeFn = unsigned long (*)();
    using IsAFn = int (*)(void* instance, unsigned long type);
    using OverlayFn = int (*)(void* scrolled);
    static const auto type = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    static const auto isA = reinterpret_cast<IsAFn>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto overlay =
        reinterpret_cast<OverlayFn>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_overlay_scrolling"));
    void* handle = window->GetHandle();
    if (type == nullptr || isA == nullptr || overlay == nullptr || handle == nullptr || !isA(handle, type())) {
        return false;
    }
    return overlay(handle) != 0;
}

void LayoutCheckColumn(const std::string& owner, int index, const wxString& title, int width, int needed,
                 std::vector<std::string>& found) {
    if (title.empty() || width <= 0 || width >= needed) {
        return;
    }
    found.push_back(owner + wxString::Format(" column %d \"", index).utf8_string() + title.utf8_string() +
                    wxString::Format("\" is %d wide, its title needs %d", width, needed).utf8_string());
}

void LayoutCheckColumns(wxWindow* window, std::vector<std::string>& found) {
    const std::string owner = LayoutName(window);
    if (auto* view = dynamic_cast<wxDataViewCtrl*>(window)) {
        for (unsigned i = 0; i < view->GetColumnCount(); ++i) {
            wxDataViewColumn* column = view->GetColumn(i);
            if (column->IsHidden()) {
                continue;
            }
            int needed = LayoutNativeTitleWidth(column);
            if (needed == 0) {
                needed = view->GetTextExtent(column->GetTitle()).x + kRendererHeaderMargin;
            }
            LayoutCheckColumn(owner, int(i), column->GetTitle(), column->GetWidth(), needed, found);
        }
    } else if (auto* list = dynamic_cast<wxListCtrl*>(window); list != nullptr && list->InReportView()) {
        for (int i = 0; i < list->GetColumnCount(); ++i) {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
            list->GetColumn(i, item);
            const int needed = list->GetTextExtent(item.GetText()).x + kRendererHeaderMargin;
            LayoutCheckColumn(owner, i, item.GetText(), list->GetColumnWidth(i), needed, found);
        }
    } else if (auto* grid = dynamic_cast<wxGrid*>(window); grid != nullptr && grid->GetColLabelSize() > 0) {
        wxClientDC dc(grid);
        dc.SetFont(grid->GetLabelFont());
        for (int i = 0; i < grid->GetNumberCols(); ++i) {
            const wxString title = grid->GetColLabelValue(i);
            LayoutCheckColumn(owner, i, title, grid->GetColSize(i), dc.GetTextExtent(title).x + 4, found);
        }
    } else if (auto* tree = dynamic_cast<treelist::wxTreeListCtrl*>(window); tree != nullptr && tree->GetHeaderHeight() > 0) {
        treelist::wxTreeListHeaderWindow* header = tree->GetHeaderWindow();
        for (int i = 0; i < tree->GetColumnCount(); ++i) {
            const treelist::wxTreeListColumnInfo& column = header->GetColumn(i);
            if (!column.IsShown()) {
                continue;
            }
            const int needed = header->GetTextExtent(column.GetText()).x + kRendererHeaderMargin;
            LayoutCheckColumn(owner, i, column.GetText(), tree->GetColumnWidth(i), needed, found);
        }
    }
}

// The least width the toolkit draws a native control in; 0 when it cannot be
// asked. A choice or combo box given less paints its content over its left
// neighbour. Buttons are left to the label check (a picture button sizes its
// picture to itself), and heights to the toolkit (it clips a short field).
int LayoutToolkitMinimumWidth(wxWindow* window) {
    using PreferredFn = void (*)(void* widget, int* minimum, int* natural);
    static const auto preferredWidth =
        reinterpret_cast<PreferredFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    // Panels and other wx-drawn windows hold their children themselves.
    if (preferredWidth == nullptr || window->GetHandle() == nullptr || !window->IsKindOf(wxCLASSINFO(wxControl)) ||
        window->IsKindOf(wxCLASSINFO(wxAnyButton))) {
        return 0;
    }
    int minimum = 0;
    int natural = 0;
    preferredWidth(window->GetHandle(), &minimum, &natural);
    return minimum;
}

// The items of a tree whose text reaches past the tree's right edge.
void LayoutCheckTreeItems(wxTreeCtrl* tree, const wxTreeItemId& parent, std::vector<std::string>& found) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie)) {
        wxRect rect;
        if (tree->GetBoundingRect(item, rect, true) && rect.GetRight() >= tree->GetClientSize().x) {
            found.push_back(LayoutName(tree) + " item \"" + tree->GetItemText(item).utf8_string() +
                            wxString::Format("\" ends at %d, past the tree's width %d", rect.GetRight() + 1,
                                             tree->GetClientSize().x)
                                .utf8_string());
        }
        if (tree->IsExpanded(item)) {
            LayoutCheckTreeItems(tree, item, found);
        }
    }
}

bool LayoutIsLabelled(wxWindow* window) {
    if (auto* text = dynamic_cast<wxStaticText*>(window)) {
        return !text->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
    }
    return window->IsKindOf(wxCLASSINFO(wxButton)) || window->IsKindOf(wxCLASSINFO(wxCheckBox)) ||
           window->IsKindOf(wxCLASSINFO(wxRadioButton));
}

void CollectLayoutFaults(wxWindow* window, std::vector<std::string>& found) {
    LayoutCheckColumns(window, found);
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(window); tree != nullptr && tree->GetRootItem().IsOk()) {
        if (!tree->HasFlag(wxTR_HIDE_ROOT)) {
            wxRect rect;
            if (tree->GetBoundingRect(tree->GetRootItem(), rect, true) &&
                rect.GetRight() >= tree->GetClientSize().x) {
                found.push_back(LayoutName(tree) + " root item is cut");
            }
        }
        if (tree->HasFlag(wxTR_HIDE_ROOT) || tree->IsExpanded(tree->GetRootItem())) {
            LayoutCheckTreeItems(tree, tree->GetRootItem(), found);
        }
    }
    std::vector<wxWindow*> shown;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) {
            shown.push_back(child);
        }
    }
    const bool scrolled = dynamic_cast<wxScrollHelperBase*>(window) != nullptr;
    // A window with a frame it draws itself (a splitter, a notebook) may place its
    // children on the frame's pixel: one pixel over is not taken as a fault.
    constexpr int kFramePixel = 1;
    const wxRect client = wxRect(window->GetClientSize()).Inflate(kFramePixel);
    for (size_t i = 0; i < shown.size(); ++i) {
        wxWindow* child = shown[i];
        const std::string name = LayoutName(child);
        const wxRect rect(window->ScreenToClient(child->GetScreenPosition()), child->GetSize());
        if (!scrolled && !rect.IsEmpty() && !client.Contains(rect)) {
            found.push_back(name + wxString::Format(" at (%d,%d %dx%d) outside its parent's client area %dx%d",
                                                    rect.x, rect.y, rect.width, rect.height,
                                                    window->GetClientSize().x, window->GetClientSize().y)
                                       .utf8_string() +
                            " (" + LayoutName(window) + ")");
        }
        if (!child->IsKindOf(wxCLASSINFO(wxStaticBox))) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                wxWindow* other = shown[j];
                if (other->IsKindOf(wxCLASSINFO(wxStaticBox))) {
                    continue;
                }
                const wxRect otherRect(window->ScreenToClient(other->GetScreenPosition()), other->GetSize());
                const wxRect both = rect.Intersect(otherRect);
                if (!both.IsEmpty()) {
                    found.push_back(name + " overlaps " + LayoutName(other) +
                                    wxString::Format(" by %dx%d at (%d,%d)", both.width, both.height, both.x,
                                                     both.y)
                                        .utf8_string());
                }
            }
        }
        if (const int least = LayoutToolkitMinimumWidth(child); rect.width < least) {
            found.push_back(name + wxString::Format(" is %d wide, less than the %d the toolkit draws it in",
                                                    rect.width, least)
                                       .utf8_string());
        }
        const wxSize best = child->GetBestSize();
        if (LayoutIsLabelled(child) && (rect.width < best.x || rect.height < best.y)) {
            found.push_back(name + wxString::Format(" is %dx%d, its text needs %dx%d", rect.width, rect.height,
                                                    best.x, best.y)
                                       .utf8_string());
        }
        CollectLayoutFaults(child, found);
    }
}

}  // namespace

namespace {

// What a list control's cell needs beside its text: the padding on both sides.
constexpr int kCellTextPadding = 6;
// The rows a check reads at most from the top of a view.
constexpr unsigned kCutCellRows = 40;

void CutCellsOfView(wxDataViewCtrl* view, std::vector<std::string>& found) {
    auto* model = dynamic_cast<wxDataViewListModel*>(view->GetModel());
    if (model == nullptr || model->GetCount() == 0) {
        return;
    }
    const wxDataViewItem top = view->GetTopItem();
    const unsigned first = top.IsOk() ? model->GetRow(top) : 0;
    const int perPage = view->GetCountPerPage();
    const unsigned last =
        std::min(model->GetCount(), first + (perPage > 0 ? static_cast<unsigned>(perPage) + 1 : kCutCellRows));
    // A column reaching past the view's right edge is cut there (the user would
    // have to scroll to read it) while the columns to its left have that room to
    // give: more than their titles and shown cells need, or the stretch column of
    // a DataViewCtrlEx that lets it give way (LetColumnGiveWay) down to its title.
    // A view whose columns all need their widths scrolls sideways, with a drawn
    // scroll bar.
    const bool hidden = LayoutHidesScrollBars(view);
    auto* own = dynamic_cast<DataViewCtrlEx*>(view);
    const int stretch = own != nullptr ? own->GetStretchColumn() : -1;
    int right = 0;
    int room = 0;
    for (unsigned i = 0; i < view->GetColumnCount(); ++i) {
        wxDataViewColumn* column = view->GetColumn(i);
        if (column->IsHidden() || column->GetWidth() <= 0) {
            continue;
        }
        right += column->GetWidth();
        const int overflow = right - view->GetClientSize().x - 1;
        if (overflow > 0 && (room >= overflow || hidden)) {
            found.push_back(LayoutName(view) + wxString::Format(" column %u \"", i).utf8_string() +
                            column->GetTitle().utf8_string() +
                            wxString::Format("\" ends at %d, past the view's width %d while %d pixels to its left "
                                             "are not needed%s",
                                             right, view->GetClientSize().x, room,
                                             hidden ? " or no scroll bar is drawn" : "")
                                .utf8_string());
        }
        int title = LayoutNativeTitleWidth(column);
        if (title == 0 && !column->GetTitle().empty()) {
            title = view->GetTextExtent(column->GetTitle()).x + kRendererHeaderMargin;
        }
        int need = title;
        const auto* own = dynamic_cast<const DataViewCtrlEx*>(view);
        const bool cutsAtEnd = int(i) == stretch && own != nullptr && own->ColumnGivesWay(i);
        for (unsigned row = first; row < last && !cutsAtEnd; ++row) {
            need = std::max(need, DataViewCtrlEx::CellWidth(*view, row, *column));
        }
        room += std::max(column->GetWidth() - std::max(need, column->GetMinWidth()), 0);
    }
    for (unsigned i = 0; i < view->GetColumnCount(); ++i) {
        wxDataViewColumn* column = view->GetColumn(i);
        if (column->IsHidden() || column->GetWidth() <= 0) {
            continue;
        }
        for (unsigned row = first; row < last; ++row) {
            const int needed = DataViewCtrlEx::CellWidth(*view, row, *column);
            if (column->GetWidth() < needed) {
                wxVariant value;
                model->GetValueByRow(value, row, column->GetModelColumn());
                wxString text = value.MakeString();
                if (value.GetType() == "wxDataViewIconText") {
                    wxDataViewIconText both;
                    both << value;
                    text = both.GetText();
                }
                found.push_back(LayoutName(view) + wxString::Format(" column %u \"", i).utf8_string() +
                                column->GetTitle().utf8_string() + "\" cuts \"" + text.utf8_string() +
                                wxString::Format("\": %d wide, its text needs %d", column->GetWidth(), needed)
                                    .utf8_string());
                break;  // one line a column
            }
        }
    }
}

void CutCellsOfList(wxListCtrl* list, std::vector<std::string>& found) {
    const long count = list->GetItemCount();
    if (count == 0) {
        return;
    }
    const long first = std::max(list->GetTopItem(), 0L);
    const long last = std::min(count, first + std::max(list->GetCountPerPage() + 1, 1));
    int right = 0;
    // A column reaching past the list's right edge is cut there unless the list
    // scrolls sideways to it with a drawn scroll bar (the packet list keeps its
    // summary's room on a narrow window and scrolls to the columns after it).
    const bool sideways = list->GetScrollRange(wxHORIZONTAL) > list->GetScrollThumb(wxHORIZONTAL) &&
                          !LayoutHidesScrollBars(list);
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        const int columnWidth = list->GetColumnWidth(i);
        right += std::max(columnWidth, 0);
        if (columnWidth > 0 && right > list->GetClientSize().x + 1 && !sideways) {
            found.push_back(LayoutName(list) +
                            wxString::Format(" column %d ends at %d, past the list's width %d, and no scroll bar "
                                             "is drawn",
                                             i, right, list->GetClientSize().x)
                                .utf8_string());
        }
        if (columnWidth <= 0) {
            continue;
        }
        for (long row = first; row < last; ++row) {
            const wxString text = list->GetItemText(row, i);
            if (text.empty()) {
                continue;
            }
            const int needed = list->GetTextExtent(text).x + kCellTextPadding;
            if (columnWidth < needed) {
                found.push_back(LayoutName(list) + wxString::Format(" column %d cuts \"", i).utf8_string() +
                                text.utf8_string() +
                                wxString::Format("\": %d wide, its text needs %d", columnWidth, needed).utf8_string());
                break;
            }
        }
    }
}

// What a grid's string cell needs beside its text: the renderer's margins.
constexpr int kGridCellPadding = 4;

void CutCellsOfGrid(wxGrid* grid, std::vector<std::string>& found) {
    const int rows = grid->GetNumberRows();
    if (rows == 0) {
        return;
    }
    // A column past the right edge is reached by a drawn scroll bar (the columns'
    // widths are their counters' least widths: none has room to give).
    const int shown = grid->GetGridWindow()->GetClientSize().x;
    const bool hidden = LayoutHidesScrollBars(grid);
    wxClientDC dc(grid->GetGridWindow());
    int right = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        const int columnWidth = grid->GetColSize(col);
        if (columnWidth <= 0) {
            continue;
        }
        right += columnWidth;
        if (right > shown + 1 && hidden) {
            found.push_back(LayoutName(grid) +
                            wxString::Format(" column %d ends at %d, past the grid's width %d, and no scroll bar "
                                             "is drawn",
                                             col, right, shown)
                                .utf8_string());
        }
        int need = 0;
        for (int row = 0; row < rows && row < static_cast<int>(kCutCellRows); ++row) {
            const wxString text = grid->GetCellValue(row, col);
            int spanRows = 1;
            int spanCols = 1;
            if (text.empty() || grid->GetCellSize(row, col, &spanRows, &spanCols) != wxGrid::CellSpan_None) {
                continue;
            }
            dc.SetFont(grid->GetCellFont(row, col));
            const int needed = dc.GetTextExtent(text).x + kGridCellPadding;
            if (columnWidth < needed && need <= columnWidth) {
                found.push_back(LayoutName(grid) + wxString::Format(" column %d cuts \"", col).utf8_string() +
                                text.utf8_string() +
                                wxString::Format("\": %d wide, its text needs %d", columnWidth, needed).utf8_string());
            }
            need = std::max(need, needed);
        }
    }
}

void CollectCutCells(wxWindow* window, std::vector<std::string>& found) {
    if (auto* view = dynamic_cast<wxDataViewCtrl*>(window)) {
        CutCellsOfView(view, found);
    } else if (auto* list = dynamic_cast<wxListCtrl*>(window); list != nullptr && list->InReportView()) {
        CutCellsOfList(list, found);
    } else if (auto* grid = dynamic_cast<wxGrid*>(window)) {
        CutCellsOfGrid(grid, found);
        return;
    }
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsShown() && !child->IsTopLevel()) {
            CollectCutCells(child, found);
        }
    }
}

}  // namespace

std::vector<std::string> CutCells(wxWindow* window) {
    std::vector<std::string> found;
    if (window != nullptr && window->IsShown()) {
        CollectCutCells(window, found);
    }
    return found;
}

std::vector<std::string> LayoutFaults(wxWindow* window) {
    std::vector<std::string> found;
    if (window != nullptr && window->IsShown()) {
        CollectLayoutFaults(window, found);
    }
    return found;
}

wxString ClipboardText() {
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) {
            text = data.GetText();
        }
        wxTheClipboard->Close();
    }
    return text;
}

void SetClipboardText(const wxString& text) {
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void ExpectLayoutWhole(wxWindow* window, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_NE(window, nullptr);
    SaveScreenshot(window, wxString::FromUTF8("layout_" + name));
    for (const std::string& fault : LayoutFaults(window)) {
        ADD_FAILURE() << fault;
    }
}

bool Placed(wxWindow* window) {
    return OnScreen(window) && Mapped(window);
}

void WaitUntilPlaced(wxWindow* window) {
    // Mapped: a window manager maps a window once it has framed, placed and sized it.
    WaitUntil([window] { return Placed(window); }, "the window placed on screen");
    // It may still size it again (the frame's extents known late): a round trip to
    // the server in which the rectangle stays as it was ends the wait.
    wxRect placed;
    int rounds = 0;
    do {
        placed = window->GetScreenRect();
        Settle();
    } while (window->GetScreenRect() != placed && ++rounds < 20);
}

DialogLook LookAtDialog(wxDialog& dialog, const std::string& name) {
    WaitUntilPlaced(&dialog);
    Settle();
    DialogLook look;
    look.name = name;
    SaveScreenshot(&dialog, wxString::FromUTF8("dialog_" + name));
    look.cutOff = CutOffControls(&dialog);
    // The owner is the window the parent lies in: a dialog opened from a control
    // centres on the window, not on the control.
    const wxRect parent = dialog.GetParent() != nullptr ? wxGetTopLevelParent(dialog.GetParent())->GetScreenRect()
                                                        : wxRect(wxPoint(), wxGetDisplaySize());
    const wxRect own = dialog.GetScreenRect();
    // Centred, or pushed onto the screen's work area where the centre would put it
    // partly off the screen.
    const int display = wxDisplay::GetFromWindow(&dialog);
    const wxRect area = wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea();
    look.offCentre = own.GetPosition() - CentreOver(area, parent, own.GetSize()).GetPosition();
    auto* button = dynamic_cast<wxButton*>(dialog.GetDefaultItem());
    look.hasDefault = button != nullptr && button->IsShown();
    if (auto* tree = FindChild<wxTreeCtrl>(&dialog)) {
        look.treeClient = tree->GetClientSize();
    }
    return look;
}

void ExpectDialogWhole(const DialogLook& look) {
    SCOPED_TRACE(look.name);
    for (const std::string& cut : look.cutOff) {
        ADD_FAILURE() << cut;
    }
    // A few pixels for odd sizes and a window manager's frame; the event editors sat
    // 40 pixels low on their list's panel.
    EXPECT_LE(std::abs(look.offCentre.x), 12) << "not centred on its owner";
    EXPECT_LE(std::abs(look.offCentre.y), 12) << "not centred on its owner";
    EXPECT_TRUE(look.hasDefault) << "no default button";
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

namespace {

// X's test extension on a connection of the kit's own. Sync returns once the server
// has done every request sent on it: the events a fake press made are then queued
// for the toolkit's connection before the answer to its next round trip (Settle).
// The simulator's own calls only flush theirs, and a server may serve another
// connection first, so a press could still be on its way when a test looked.
struct XTest {
    void* display = nullptr;
    int (*fakeButton)(void*, unsigned int, int, unsigned long) = nullptr;
    int (*sync)(void*, int) = nullptr;
    int (*queryPointer)(void*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*,
                        unsigned int*) = nullptr;
    unsigned long (*rootWindow)(void*) = nullptr;

    static const XTest& Get() {
        static const XTest xtest = [] {
            XTest made;
            void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
            void* extension = dlopen("libXtst.so.6", RTLD_NOW);
            if (x11 == nullptr || extension == nullptr) {
                return made;
            }
            using OpenDisplay = void* (*)(const char*);
            made.fakeButton = reinterpret_cast<decltype(made.fakeButton)>(dlsym(extension, "XTestFakeButtonEvent"));
            made.sync = reinterpret_cast<decltype(made.sync)>(dlsym(x11, "XSync"));
            made.queryPointer = reinterpret_cast<decltype(made.queryPointer)>(dlsym(x11, "XQueryPointer"));
            made.rootWindow = reinterpret_cast<decltype(made.rootWindow)>(dlsym(x11, "XDefaultRootWindow"));
            if (auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay")); open != nullptr) {
                made.display = open(nullptr);
            }
            return made;
        }();
        return xtest;
    }
    bool Usable() const {
        return display != nullptr && fakeButton != nullptr && sync != nullptr && queryPointer != nullptr &&
               rootWindow != nullptr;
    }
    // Where the server has the pointer now.
    wxPoint Pointer() const {
        unsigned long root = 0;
        unsigned long child = 0;
        int x = -1;
        int y = -1;
        int windowX = 0;
        int windowY = 0;
        unsigned int mask = 0;
        queryPointer(display, rootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
        return {x, y};
    }
};

// Counts the button presses and releases GDK hands to this program, by a handler
// of GDK's events put before GTK's. The toolkit's yield puts a handler of its own in
// for its time and then GTK's again, so Watch() puts this one back before each look.
struct ButtonEventCount {
    unsigned long presses = 0;
    unsigned long releases = 0;

    static ButtonEventCount& Get() {
        static ButtonEventCount count;
        return count;
    }
    // False when GDK's or GTK's functions are not there.
    bool Watch() {
        if (setHandler == nullptr || gtkHandler == nullptr) {
            return false;
        }
        setHandler(Handle, this, nullptr);
        return true;
    }

private:
    using HandlerFn = void (*)(void* event, void* data);
    // GdkEventType's GDK_BUTTON_PRESS and GDK_BUTTON_RELEASE.
    static constexpr int kPress = 4;
    static constexpr int kRelease = 7;

    static void Handle(void* event, void* data) {
        auto* self = static_cast<ButtonEventCount*>(data);
        const int type = *static_cast<const int*>(event);
        self->presses += type == kPress;
        self->releases += type == kRelease;
        self->gtkHandler(event);
    }

    void (*setHandler)(HandlerFn, void*, void (*)(void*)) =
        reinterpret_cast<decltype(setHandler)>(dlsym(RTLD_DEFAULT, "gdk_event_handler_set"));
    void (*gtkHandler)(void*) = reinterpret_cast<decltype(gtkHandler)>(dlsym(RTLD_DEFAULT, "gtk_main_do_event"));
};

// Whether point (on the screen) lies in the client area of a window of this program:
// a press there comes to the toolkit, one on a frame's title bar to the window manager.
bool InOurClientArea(const wxPoint& point) {
    wxWindow* window = wxFindWindowAtPoint(point);
    return window != nullptr && wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()).Contains(point);
}

// Sends the presses (true) and releases (false) of button in order, waits until the
// server has done them and, where the first is a press over a window of this program,
// until the toolkit has it: a window manager takes a press on a window first (to
// focus and raise it) and hands it on when its turn comes, and what follows it comes
// straight. A press that does not come fails the test, named. Then handles what they
// made: a release first comes straight (Settle's round trip brings it), or to no
// window of ours when the press hid the window under the pointer.
bool FakeButtons(unsigned button, std::initializer_list<bool> presses) {
    const XTest& xtest = XTest::Get();
    if (!xtest.Usable()) {
        ADD_FAILURE() << "X's test extension cannot be reached";
        return false;
    }
    ButtonEventCount& events = ButtonEventCount::Get();
    const bool watched = events.Watch();
    const unsigned long before = events.presses;
    for (const bool press : presses) {
        xtest.fakeButton(xtest.display, button, press ? 1 : 0, 0);
    }
    xtest.sync(xtest.display, 0);
    const wxPoint at = xtest.Pointer();
    const bool ours = wxWindow::GetCapture() != nullptr || InOurClientArea(at);
    if (ours && watched && button <= 3 && *presses.begin()) {
        WaitUntil([&] { return events.Watch() && events.presses > before; },
                  "the toolkit's press of button " + std::to_string(button) + " at " + std::to_string(at.x) + "," +
                      std::to_string(at.y));
    }
    Settle();
    return true;
}

}  // namespace

void MovePointer(wxUIActionSimulator& mouse, const wxPoint& point) {
    mouse.MouseMove(point);
    // Once the server answers with the new position, the motion it made is queued
    // for the toolkit's connection, and Settle's round trip brings it in. The
    // question goes over the kit's own connection: GDK emulates the motion hints
    // wxWidgets' windows ask for, and after the toolkit's own question of the
    // pointer it passes no motion the server made before it.
    const XTest& xtest = XTest::Get();
    const auto there = [&] { return xtest.Usable() ? xtest.Pointer() == point : wxGetMousePosition() == point; };
    WaitUntil(there, "the pointer's move to " + std::to_string(point.x) + "," + std::to_string(point.y));
    Settle();
}

void DragAcross(const wxPoint& from, int dx) {
    constexpr int kStep = 20;
    wxUIActionSimulator mouse;
    MovePointer(mouse, from);
    MouseDown();
    const int steps = std::max(1, std::abs(dx) / kStep);
    for (int step = 1; step <= steps; ++step) {
        MovePointer(mouse, from + wxPoint(dx * step / steps, 0));
    }
    MouseUp();
}

void Click(wxWindow* window, wxPoint point) {
    WaitUntil([&] { return OnScreen(wxGetTopLevelParent(window)); }, "the window to click on screen");
    if (point == wxDefaultPosition) {
        const wxSize size = window->GetClientSize();
        point = wxPoint(size.x / 2, size.y / 2);
    }
    wxUIActionSimulator simulator;
    MovePointer(simulator, window->ClientToScreen(point));
    MouseClick();
}

TestFrame::TestFrame(const wxSize& size, const wxString& title)
    : m_frame(new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size)) {
    m_frame->Show();
    WaitUntilPlaced(m_frame);
}

void TestFrame::FillWith(wxWindow* child) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    m_frame->Layout();
}

TestFrame::~TestFrame() {
    if (m_frame) {
        m_frame->Destroy();
        WaitUntil([this] { return !m_frame; }, "the test frame to go");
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
            WaitUntil([&] { return !target || OnScreen(target); }, "the modal dialog on screen");
        }
        if (target) {
            m_answer(*target);
        }
        // An answer that missed (a click that went elsewhere) must fail the test,
        // not leave it waiting in the modal loop until the time-out of the run.
        if (target && !HandleEventsUntil([&] { return !target || !target->IsModal(); }, HangGuard())) {
            ADD_FAILURE() << "the modal dialog \"" << target->GetTitle() << "\" was not answered";
            target->EndModal(wxID_CANCEL);
        }
    });
    return wxID_NONE;  // show the dialog as usual
}

void MouseDown(int button) {
    FakeButtons(static_cast<unsigned>(button), {true});
}

void MouseUp(int button) {
    FakeButtons(static_cast<unsigned>(button), {false});
}

void MouseClick(int button) {
    FakeButtons(static_cast<unsigned>(button), {true, false});
}

void MouseDoubleClick() {
    FakeButtons(1, {true, false, true, false});
}

bool ClickXButton(unsigned button) {
    if (!XTest::Get().Usable()) {
        return false;
    }
    return FakeButtons(button, {true, false});
}

int NoModalBox::Enter(wxDialog* dialog) {
    wxString text = dialog->GetTitle();
    if (auto* box = dynamic_cast<MessageDialogEx*>(dialog)) {
        text += ": " + box->GetMessage();
    }
    ADD_FAILURE() << "a box was shown unexpectedly: " << text.utf8_string();
    return wxID_CANCEL;  // not shown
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

wxString TextsOf(wxWindow* window) {
    wxString texts;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            texts += text->GetLabel() + "\n";
        }
        texts += TextsOf(child);
    }
    return texts;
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
