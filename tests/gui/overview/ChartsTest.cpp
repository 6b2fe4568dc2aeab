// The charts and plot models over a real engine: a shared capture loaded and post
// analysed by the module root, its statistics and history drawn as bar, pie and
// trend charts; pictures saved and read back; the trend's window and scrolling
// over a model of known times.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/kit/DrawHelpers.h"
#include "basekit/VaeUtil.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ChartLayout.h"
#include "gui/overview/GraphEditDlg.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/PlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/PhysicalSummary.h"
#include "tests/CaptureReference.h"
#include "tests/gui/overview/ChartPixels.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ListLook.h"

namespace {

using charttest::CountPixels;
using charttest::NoticePixels;
using charttest::Rendered;

using guitest::kCaptures;

// A time plot over fixed series: sample i of every series at first + i × interval.
class FixedPlotModel : public PlotModel {
public:
    class Series : public XyDataset {
    public:
        Series(const wxString& name, const wxColour& colour, std::vector<HistorySample> samples)
            : XyDataset(name, name, colour), m_samples(std::move(samples)) {}
        double GetValue() override { return m_samples.empty() ? 0.0 : m_samples.back().value; }
        double GetMinX() override { return m_samples.empty() ? 0.0 : m_samples.front().time; }
        double GetMaxX() override { return m_samples.empty() ? 0.0 : m_samples.back().time; }
        double GetMinY() override { return 0.0; }
        double GetMaxY() override {
            double most = 0.0;
            for (const HistorySample& sample : m_samples) {
                most = std::max(most, sample.value);
            }
            return most;
        }
        bool FindRange(double x0, double x1, int& first, int& end) override {
            return FindTimeRange(
                uint32_t(m_samples.size()), x0, x1, [this](uint32_t i) { return m_samples[i].time; }, first, end);
        }
        void GetPoint(unsigned index, double& x, double& y) override {
            x = m_samples[index].time;
            y = m_samples[index].value;
        }

    private:
        std::vector<HistorySample> m_samples;
    };

    FixedPlotModel(uint32_t first, uint32_t count, int interval, int seriesCount = 2) : m_interval(interval) {
        unsigned palette = 0;
        for (int s = 0; s < seriesCount; ++s) {
            std::vector<HistorySample> samples;
            for (uint32_t i = 0; i < count; ++i) {
                samples.push_back({50.0 + 40.0 * std::sin(i / 20.0 + s), first + i * uint32_t(interval)});
            }
            m_series.emplace_back(wxString::Format("series %d", s), NextPaletteColour(palette), std::move(samples));
        }
    }
    wxString GetTitle() override { return "Fixed"; }
    int GetCount() override { return int(m_series.size()); }
    void GetDatasets(std::vector<YDataset*>& out) override {
        for (Series& series : m_series) {
            out.push_back(&series);
        }
    }
    int GetInterval() override { return m_interval; }
    double GetMinX() override { return m_series.front().GetMinX(); }
    double GetMaxX() override { return m_series.front().GetMaxX(); }
    double GetMinY() override { return 0.0; }
    double GetMaxY() override { return 90.0; }
    void GetVisibleDatasets(std::vector<XyDataset*>& out) override {
        for (Series& series : m_series) {
            out.push_back(&series);
        }
    }
    bool IsComplete() override { return m_complete; }
    // Whether the series are complete (a finished trace) or may grow (live).
    void SetComplete(bool complete) { m_complete = complete; }

private:
    int m_interval;
    bool m_complete = false;
    std::vector<Series> m_series;
};

// Datasets of fixed current values, for the bar and pie charts.
class FixedValues : public YPlotModel {
public:
    class Value : public YDataset {
    public:
        Value(const wxString& name, const wxColour& colour, double value)
            : YDataset(name, name, colour), m_value(value) {}
        double GetValue() override { return m_value; }

    private:
        double m_value;
    };

    // Named "value <value>" unless names are given, one a value.
    explicit FixedValues(const std::vector<double>& values, const std::vector<wxString>& names = {}) {
        unsigned palette = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const wxString name = i < names.size() ? names[i] : wxString::Format("value %g", values[i]);
            m_values.emplace_back(name, NextPaletteColour(palette), values[i]);
        }
    }
    int GetCount() override { return int(m_values.size()); }
    void GetDatasets(std::vector<YDataset*>& out) override {
        for (Value& value : m_values) {
            out.push_back(&value);
        }
    }

private:
    std::vector<Value> m_values;
};

// The module root on the test's folder, with mixed.pcap loaded and post analysed.
class RealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's default graphs, where a program finds them beside itself.
        const std::string config = guitest::TestHome() + "program/config";
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        graphs = IModuleRoot::GetConfigManager()->GetGraphConfig();
        ASSERT_NE(graphs, nullptr);
        // A graph sampled every minute for two hours, besides the defaults.
        GraphSetting hourly;
        hourly.graphName = L"Hourly";
        hourly.statistics = {PersistentID{L"phy.general", 2}};
        hourly.interval = 60;
        hourly.durationValue = 2;
        hourly.durationUnit = DURATION_HOURS;
        ASSERT_TRUE(graphs->AddGraph(hourly));
        // The packets sampled every five seconds.
        GraphSetting five;
        ASSERT_TRUE(graphs->GetGraph(L"Packets", five));
        five.graphName = L"Packets every 5 s";
        five.interval = 5;
        ASSERT_TRUE(graphs->AddGraph(five));
        const std::string dir = guitest::TestHome() + "captures";
        wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const std::string path = dir + "/" + Capture();
        ASSERT_TRUE(wxCopyFile(kCaptures + Capture(), path));
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        engine = file->GetVaEngine();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override { IModuleRoot::RealseInstance(); }
    virtual std::string Capture() const { return "mixed.pcap"; }

    GraphSetting Graph(const wchar_t* name) {
        GraphSetting graph;
        EXPECT_TRUE(graphs->GetGraph(name, graph)) << wxString(name);
        return graph;
    }

    IGraphConfig* graphs = nullptr;
    IVaEngine* engine = nullptr;
};

// The same over smtp.pcap, whose packets lie within one second: one sample at most.
class ShortTrace : public RealEngine {
protected:
    std::string Capture() const override { return "smtp.pcap"; }
};

// plot filling the frame, laid out and shown.
template <class P>
P* FillFrame(guitest::TestFrame& frame, P* plot) {
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(plot, 1, wxEXPAND);
    frame->Layout();
    guitest::Settle();
    return plot;
}


// A graph's model: one dataset per statistic the engine knows, coloured in turn
// (an unknown statistic takes no palette entry), keyed by the graph's interval and
// duration, filled from the history the post analysis sampled; a reset then an
// update copies every series afresh.
TEST_F(RealEngine, GraphModelFollowsTheEngineHistory) {
    GraphSetting packets = Graph(L"Packets");
    ASSERT_EQ(packets.statistics.size(), 3u);
    packets.statistics.insert(packets.statistics.begin() + 1, PersistentID{L"no.such.module", 1});
    MyPlotModel model(engine, packets);
    ASSERT_EQ(model.GetCount(), 3);
    EXPECT_EQ(model.GetTitle(), "Packets");
    EXPECT_EQ(model.GetInterval(), 1);
    unsigned palette = 0;
    std::vector<YDataset*> datasets;
    model.GetDatasets(datasets);
    for (YDataset* dataset : datasets) {
        EXPECT_EQ(dataset->GetColour(), NextPaletteColour(palette));
    }
    EXPECT_EQ(datasets[0]->GetName(false), "Total Packets");
    EXPECT_TRUE(datasets[0]->GetName(true).Contains(">>")) << datasets[0]->GetName(true);

    model.Update();
    TrendDataset* total = model.GetTrendDatasets()[0];
    ASSERT_GE(total->GetHistoryIndex(), 0);
    // mixed.pcap spans ten seconds, a sample each.
    ASSERT_GE(total->GetPointCount(), 4u);
    EXPECT_EQ(total->GetValue(), 331.0) << "the current value is the statistic itself";
    double sum = 0;
    for (unsigned i = 0; i < total->GetPointCount(); ++i) {
        double x = 0;
        double y = 0;
        total->GetPoint(i, x, y);
        sum += y;
        EXPECT_GE(x, total->GetMinX());
        EXPECT_LE(x, total->GetMaxX());
    }
    EXPECT_EQ(sum, 331.0);
    EXPECT_GE(model.GetMaxY(), total->GetMaxY());
    // A trace's samples cover it from its first packet to its last.
    PhysicalSummary summary;
    ASSERT_TRUE(engine->GetPhysicalSummary(summary));
    EXPECT_NEAR(model.GetMinX(), double(summary.firstFrameTime) / 1e9, 1e-6);
    EXPECT_NEAR(model.GetMaxX(), double(summary.lastFrameTime) / 1e9, 1e-6);
    EXPECT_LT(model.GetMinX(), total->GetMinX());
    EXPECT_LE(model.GetMaxX(), total->GetMaxX() + 1.0);
    const unsigned points = total->GetPointCount();
    model.Update();
    EXPECT_EQ(total->GetPointCount(), points) << "nothing new: nothing appended";

    model.Reset();
    EXPECT_EQ(total->GetPointCount(), 0u);
    EXPECT_EQ(model.GetMaxY(), 0.0);
    model.Update();
    EXPECT_EQ(total->GetPointCount(), points) << "copied afresh after a reset";

    // Two hours at one minute: the series keyed (statistic, 60, 120).
    MyPlotModel hourly(engine, Graph(L"Hourly"));
    ASSERT_EQ(hourly.GetCount(), 1);
    uint32_t id = 0;
    ASSERT_TRUE(engine->GetRegisterMgr()->ConvertToTrueID(PersistentID{L"phy.general", 2}, id));
    EXPECT_EQ(hourly.GetTrendDatasets()[0]->GetHistoryIndex(), engine->GetHistoryDataMgr()->FindHistory({id, 60, 120}));
    EXPECT_GE(hourly.GetTrendDatasets()[0]->GetHistoryIndex(), 0);
    EXPECT_EQ(hourly.GetInterval(), 60);

    // No engine (a monitor that never started): no datasets, nothing dereferenced.
    MyPlotModel none(nullptr, packets);
    EXPECT_EQ(none.GetCount(), 0);
    none.Update();
}

// The Packets graph of a finished trace as its chart gets it, on every shared
// capture and on traces cut from one: the Total Packets samples add up to the
// trace's packets and each holds the packets of the seconds it stands for (from the
// previous sample's end to its own, whole seconds after the first packet), counted
// here from the packet times; samples more than a second apart are both 0, so no
// line bridges idle seconds; the chart's window runs from the first packet's second
// to the one after the last packet.
TEST_F(RealEngine, PacketsGraphHoldsEveryPacketAtItsTime) {
    std::vector<std::string> traces;
    for (const char* name : {"arp-vlan.pcap", "dns.enc", "dns.pcap", "http-nsec.pcap", "http.enc", "http.pcap",
                             "icmp-frag.pcap", "mixed.pcap", "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        traces.push_back(kCaptures + name);
    }
    // Two frames a second apart, and four with four idle seconds between each.
    traces.push_back(capturetest::WriteCutCapture("http.pcap", 2, 2, 1, guitest::TestHome() + "two-frames.pcap"));
    traces.push_back(capturetest::WriteCutCapture("http.pcap", 0, 4, 5, guitest::TestHome() + "idle-seconds.pcap"));
    guitest::TestFrame frame(wxSize(700, 360), "packets graph");
    auto* trend = FillFrame(frame, new TrendPlot(frame.get(), wxID_ANY));
    for (const std::string& path : traces) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        std::vector<uint64_t> times;
        for (uint32_t i = 0; i < file->GetDissectEngine()->GetPacketCount(); ++i) {
            FrameData record;
            ASSERT_EQ(file->GetDissectEngine()->GetPacket(i, &record), RESULT_OK);
            times.push_back(record.timestamp);
        }
        MyPlotModel packets(file->GetVaEngine(), Graph(L"Packets"));
        packets.Update();
        TrendDataset& total = *packets.GetTrendDatasets().at(0);
        ASSERT_EQ(total.GetName(false), "Total Packets");
        const uint64_t firstSecond = times.front() / 1000000000;
        const double firstFraction = double(times.front() % 1000000000) / 1e9;
        double sum = 0;
        double from = 0;  // s after the first packet
        double lastX = 0;
        double lastY = 0;
        for (unsigned i = 0; i < total.GetPointCount(); ++i) {
            double x = 0;
            double y = 0;
            total.GetPoint(i, x, y);
            // Where the sample ends, in whole ns after the first packet.
            const double to = std::round((x - double(firstSecond) - firstFraction) * 1e9) / 1e9;
            double counted = 0;
            for (uint64_t time : times) {
                const double at = double(time - times.front()) / 1e9;
                counted += at >= from && at < to ? 1 : 0;
            }
            EXPECT_EQ(y, counted) << "sample " << i << " covers " << from << " s to " << to << " s";
            if (i > 0 && x - lastX > 1) {
                EXPECT_TRUE(y == 0 && lastY == 0) << "a line from " << lastY << " to " << y << " across "
                                                  << x - lastX << " s";
            }
            sum += y;
            from = to;
            lastX = x;
            lastY = y;
        }
        EXPECT_EQ(sum, double(times.size()));
        trend->SetModel(&packets);
        trend->UpdatePlot();
        Rendered(trend);
        EXPECT_TRUE(trend->IsFitted());
        EXPECT_NEAR(packets.GetMinX(), double(times.front()) / 1e9, 1e-6) << "the first sample starts at the first packet";
        EXPECT_NEAR(packets.GetMaxX(), double(times.back()) / 1e9, 1e-6) << "the last one ends at the last packet";
        EXPECT_EQ(trend->GetFrom(), int64_t(times.front() / 1000000000)) << "the window starts at the first second";
        EXPECT_EQ(trend->GetTo(), int64_t(std::ceil(packets.GetMaxX()))) << "and ends after the last";
        if (path.find("idle-seconds") != std::string::npos) {
            guitest::SaveScreenshot(frame.get(), "overview_packets_idle_seconds");
        }
        trend->SetModel(nullptr);
        IModuleRoot::GetTraceFileObjManager()->CloseTraceFileObj(path);
    }
}

// Each sample is drawn over the stretch it covers. mixed.pcap runs from 10:12:02.19
// to 10:12:11.28: its samples of one second run from 02.19 to 03.19, 03.19 to 04.19,
// ... and the last from 11.19 to the last packet; those of five seconds from 02.19
// to 03.19 (the first tick), 03.19 to 08.19 and 08.19 to 11.28. Nothing is drawn
// before the first packet (a lead-in used to draw the first value from the axis's
// start, an interval before the first sample, itself stamped a second late);
// samples shorter than their interval are dashed; "Graph Information" starts at
// the first packet, as the status bar does.
TEST_F(RealEngine, SamplesAreDrawnOverTheStretchTheyCover) {
    PhysicalSummary summary;
    ASSERT_TRUE(engine->GetPhysicalSummary(summary));
    const double first = double(summary.firstFrameTime) / 1e9;
    const double last = double(summary.lastFrameTime) / 1e9;
    guitest::TestFrame frame(wxSize(900, 400), "sample stretches");
    auto* trend = FillFrame(frame, new TrendPlot(frame.get(), wxID_ANY));
    struct Case {
        const wchar_t* graph;
        int interval;
        size_t parts;  // samples shorter than their interval
    };
    for (const Case& c : {Case{L"Packets", 1, 1}, Case{L"Packets every 5 s", 5, 2}}) {
        SCOPED_TRACE(c.interval);
        MyPlotModel model(engine, Graph(c.graph));
        ASSERT_EQ(model.GetInterval(), c.interval);
        trend->SetModel(&model);
        trend->UpdatePlot();
        const wxBitmap picture = Rendered(trend);
        guitest::SaveScreenshot(frame.get(), c.interval == 1 ? "overview_trend_stretches_1s" : "overview_trend_stretches_5s");
        EXPECT_NEAR(model.GetMinX(), first, 1e-6);
        EXPECT_NEAR(model.GetMaxX(), last, 1e-6);
        EXPECT_TRUE(trend->IsFitted());
        EXPECT_EQ(trend->GetFrom(), int64_t(std::floor(first)));
        EXPECT_EQ(trend->GetTo(), int64_t(std::ceil(last)));
        ASSERT_EQ(trend->GetLastPartCounts().size(), 3u);
        EXPECT_EQ(trend->GetLastPartCounts()[0], c.parts);
        TrendDataset& total = *model.GetTrendDatasets()[0];
        if (c.interval == 5) {
            EXPECT_EQ(total.GetPointCount(), 3u);
        }
        // The first curve's pixels in the plotting area: none left of the first
        // packet's column, some just right of it.
        const wxRect area = trend->GetPlotArea();
        const int start = TimeColumnAt(area.x, area.width, double(trend->GetTo()), first, double(trend->GetSpan()));
        EXPECT_GT(start, area.x + 8) << "the axis starts at the first packet's whole second";
        unsigned palette = 0;
        const wxColour colour = NextPaletteColour(palette);
        const wxImage image = picture.ConvertToImage();
        const auto columnHas = [&](int x, int count = 1) {
            for (; count > 0; ++x, --count) {
                for (int y = area.y; y < area.GetBottom(); ++y) {
                    if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour) {
                        return true;
                    }
                }
            }
            return false;
        };
        for (int x = area.x + 1; x < start - 2; ++x) {
            EXPECT_FALSE(columnHas(x)) << "a curve at column " << x << ", before the first packet at " << start;
        }
        // Dashed where short: ten columns hold a dash.
        EXPECT_TRUE(columnHas(start, 10)) << "the first sample is drawn from the first packet";
        const int end = TimeColumnAt(area.x, area.width, double(trend->GetTo()), last, double(trend->GetSpan()));
        EXPECT_TRUE(columnHas(end - 10, 10)) << "the last one up to the last packet";
        EXPECT_FALSE(columnHas(area.GetRight() - 2)) << "nothing after the last packet";

        GraphInfoDlg info(frame.get(), "Graph Information", &model);
        EXPECT_EQ(info.GetValueText(GraphInfoDlg::ID_START),
                  wxString(VaeUtil::ToAbsTimeString(summary.firstFrameTime / 1000 * 1000, 1)));
        EXPECT_EQ(info.GetValueText(GraphInfoDlg::ID_DURATION),
                  wxString(VaeUtil::ToDelTimeString(summary.firstFrameTime / 1000 * 1000,
                                                    summary.lastFrameTime / 1000 * 1000, 1)));
        trend->SetModel(nullptr);
    }
}

// Bar, pie and trend charts of the capture's statistics, and a chart without data,
// on one frame; each draws what it should.
TEST_F(RealEngine, ChartsDrawTheCapture) {
    MyPlotModel sizes(engine, Graph(L"Packet Size Distribution"));
    MyPlotModel packets(engine, Graph(L"Packets"));
    MyPlotModel utilisation(engine, Graph(L"Current Utilization"));
    GraphSetting unknown;
    unknown.graphName = L"Unknown";
    unknown.statistics = {PersistentID{L"no.such.module", 3}};
    MyPlotModel nothing(engine, unknown);
    // Declared after the models: the charts go first.
    guitest::TestFrame frame(wxSize(1000, 700), "charts");
    auto* bar = new BarPlot(frame.get(), wxID_ANY);
    auto* pie = new PiePlot(frame.get(), wxID_ANY);
    auto* trend = new TrendPlot(frame.get(), wxID_ANY);
    auto* empty = new BarPlot(frame.get(), wxID_ANY);
    auto* grid = new wxGridSizer(2, 2, 4, 4);
    for (Plot* plot : {static_cast<Plot*>(bar), static_cast<Plot*>(pie), static_cast<Plot*>(trend),
                       static_cast<Plot*>(empty)}) {
        grid->Add(plot, 1, wxEXPAND);
    }
    frame->SetSizer(grid);
    frame->Layout();
    guitest::Settle();
    EXPECT_GT(NoticePixels(Rendered(bar)), 20) << "\"No Data.\" before a model is set";

    bar->SetModel(&sizes);
    pie->m_legendPosition = wxRIGHT;
    pie->SetModel(&sizes);
    trend->SetModel(&packets);
    trend->UpdatePlot();
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_charts_capture");

    std::vector<YDataset*> datasets;
    sizes.GetDatasets(datasets);
    ASSERT_EQ(datasets.size(), 7u);
    // Every size band with packets shows its colour as a bar and as a slice.
    const wxBitmap barPicture = Rendered(bar);
    const wxBitmap piePicture = Rendered(pie);
    for (YDataset* dataset : datasets) {
        if (dataset->GetValue() >= 1.0) {
            EXPECT_GT(CountPixels(barPicture, dataset->GetColour()), 50) << dataset->GetName(false);
            EXPECT_GT(CountPixels(piePicture, dataset->GetColour()), 50) << dataset->GetName(false);
        }
    }
    EXPECT_EQ(NoticePixels(barPicture), 0);
    // The bar axis is scaled for the largest band.
    double largest = 0;
    for (YDataset* dataset : datasets) {
        largest = std::max(largest, dataset->GetValue());
    }
    EXPECT_GE(bar->GetValueAxis().GetScale().top, largest);
    // The trend shows the whole capture: it spans less than the window, so the
    // window is the time its samples cover, the first holding the second before it.
    Rendered(trend);
    EXPECT_TRUE(trend->IsFitted());
    EXPECT_EQ(trend->GetTo(), int64_t(std::ceil(packets.GetMaxX())));
    EXPECT_EQ(trend->GetFrom(), int64_t(packets.GetMinX()));
    ASSERT_EQ(trend->GetLastVertexCounts().size(), 3u);
    EXPECT_EQ(trend->GetLastVertexCounts()[0], 2 * packets.GetTrendDatasets()[0]->GetPointCount())
        << "every sample a step, and no lead-in";
    unsigned first = 0;
    EXPECT_GT(CountPixels(Rendered(trend), NextPaletteColour(first)), 20)
        << "the first curve in palette colour 0";

    // An engine whose graph has no statistic it knows: "No Data.", like no model.
    empty->SetModel(&nothing);
    EXPECT_GT(NoticePixels(Rendered(empty)), 20);
    // The chart options: a stored default colour shows as intended.
    utilisation.Update();
    PlotConfig options;
    options.backgroundColor = 0x102030;
    ApplyPlotConfig(*bar, options);
    EXPECT_EQ(bar->m_backgroundColour, wxColour(0x10, 0x20, 0x30));
    ApplyPlotConfig(*bar, IModuleRoot::GetConfigManager()->GetGeneralConfig()->GetPlotConfig());
    EXPECT_EQ(bar->m_stripe2Colour, wxColour(242, 248, 255));
    EXPECT_EQ(bar->m_backgroundColour, *wxWHITE);
}

// Pictures are written in each format at the chart's size, also without data;
// a path that cannot be written is refused.
TEST_F(RealEngine, SavedPicturesReadBackAtTheirSize) {
    MyPlotModel sizes(engine, Graph(L"Packet Size Distribution"));
    guitest::TestFrame frame(wxSize(520, 400), "pictures");
    auto* pie = FillFrame(frame, new PiePlot(frame.get(), wxID_ANY));
    const wxSize size = pie->GetClientSize();
    ASSERT_GT(size.x, 200);

    struct Format {
        wxBitmapType type;
        const char* extension;
    } formats[] = {{wxBITMAP_TYPE_PNG, "png"}, {wxBITMAP_TYPE_JPEG, "jpg"}, {wxBITMAP_TYPE_BMP, "bmp"}};
    for (bool withData : {false, true}) {
        pie->SetModel(withData ? &sizes : nullptr);
        for (const Format& format : formats) {
            const wxString path =
                wxString::Format("%schart_%d.%s", guitest::TestHome(), int(withData), format.extension);
            ASSERT_TRUE(pie->SaveImage(path, format.type)) << path;
            wxImage image;
            ASSERT_TRUE(image.LoadFile(path, format.type)) << path;
            EXPECT_EQ(image.GetSize(), size) << path;
            if (format.type == wxBITMAP_TYPE_PNG) {
                EXPECT_EQ(NoticePixels(wxBitmap(image)) > 20, !withData) << "\"No Data.\" only without data";
                guitest::SaveBitmap(wxBitmap(image), withData ? "overview_saved_pie" : "overview_saved_no_data");
            }
        }
    }
    wxLogNull quiet;
    EXPECT_FALSE(pie->SaveImage(guitest::TestHome() + "no/such/folder/chart.png", wxBITMAP_TYPE_PNG));
}

// The trend's window: the newest 300 s after a refresh, the first 300 s scrolled to
// the far left, 75 s at zoom 4; a curve never has more vertices than pixel columns.
TEST(TrendPlotTest, WindowFollowsScrollAndZoom) {
    FixedPlotModel model(1765500000, 1000, 1);
    guitest::TestFrame frame(wxSize(700, 400), "trend");
    auto* trend = FillFrame(frame, new TrendPlot(frame.get(), wxID_ANY));
    EXPECT_EQ(trend->GetSpan(), 300);
    trend->SetModel(&model);
    trend->UpdatePlot();
    guitest::Settle();
    EXPECT_GT(trend->GetVirtualSize().x, trend->GetClientSize().x * 3);
    Rendered(trend);
    EXPECT_EQ(trend->GetTo(), 1765500999);
    EXPECT_EQ(trend->GetFrom(), 1765500999 - 300);
    guitest::SaveScreenshot(frame.get(), "overview_trend_newest");

    trend->Scroll(0, -1);
    guitest::Settle();
    Rendered(trend);
    EXPECT_EQ(trend->GetFrom(), 1765500000);
    EXPECT_EQ(trend->GetTo(), 1765500300);
    guitest::SaveScreenshot(frame.get(), "overview_trend_first");

    trend->SetZoom(4);
    EXPECT_EQ(trend->GetSpan(), 75);
    trend->UpdatePlot();
    Rendered(trend);
    EXPECT_EQ(trend->GetTo() - trend->GetFrom(), 75);
    EXPECT_EQ(trend->GetTimeAxis().GetStep(), 10u);

    // 300 samples on a chart narrower than 300 columns: two vertices per column at most.
    trend->SetZoom(1);
    frame->SetClientSize(wxSize(260, 300));
    frame->Layout();
    guitest::Settle();
    trend->UpdatePlot();
    Rendered(trend);
    ASSERT_EQ(trend->GetLastVertexCounts().size(), 2u);
    EXPECT_LE(trend->GetLastVertexCounts()[0], size_t(2 * trend->GetPlotArea().width + 2));
    EXPECT_GT(trend->GetLastVertexCounts()[0], 100u);
    guitest::SaveScreenshot(frame.get(), "overview_trend_narrow");

    // A model that spans less than the window shows all of it, newest at the right.
    FixedPlotModel shortModel(1765500000, 100, 1, 1);
    trend->SetModel(&shortModel);
    trend->UpdatePlot();
    Rendered(trend);
    EXPECT_EQ(trend->GetFrom(), 1765500000);
    EXPECT_EQ(trend->GetTo(), 1765500099);
    EXPECT_LE(trend->GetVirtualSize().x, trend->GetClientSize().x);

    // Below the minimum size: only the background, no failure.
    frame->SetClientSize(wxSize(60, 40));
    frame->Layout();
    guitest::Settle();
    const wxBitmap tiny = Rendered(trend);
    EXPECT_EQ(CountPixels(tiny, *wxWHITE), tiny.GetWidth() * tiny.GetHeight());
}

// A finished trace shorter than the window fills the axis: the window is the time
// its samples cover, each sample a step, a dot on each; zoom halves it and it
// scrolls. The same samples still growing (live) keep the 300-sample window with
// the data at the right. A dense curve gets no dots.
TEST(TrendPlotTest, CompleteModelFillsTheAxisAndLiveKeepsItsWindow) {
    const uint32_t first = 1765500000;
    FixedPlotModel samples(first, 9, 2, 1);  // 16 s of samples, one every 2 s
    FixedPlotModel dense(first, 300, 1, 1);
    // Declared after the models: the chart goes first.
    guitest::TestFrame frame(wxSize(700, 400), "complete trend");
    auto* trend = FillFrame(frame, new TrendPlot(frame.get(), wxID_ANY));
    unsigned palette = 0;
    const wxColour colour = NextPaletteColour(palette);
    // Pixel columns of the first curve's colour.
    const auto columns = [&](const wxBitmap& bitmap) {
        const wxImage image = bitmap.ConvertToImage();
        int count = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int y = 0; y < image.GetHeight(); ++y) {
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };

    samples.SetComplete(true);
    trend->SetModel(&samples);
    trend->UpdatePlot();
    wxBitmap picture = Rendered(trend);
    guitest::SaveScreenshot(frame.get(), "overview_trend_complete");
    EXPECT_TRUE(trend->IsFitted());
    EXPECT_EQ(trend->GetSpan(), 16);
    EXPECT_EQ(trend->GetFrom(), first);
    EXPECT_EQ(trend->GetTo(), first + 16);
    EXPECT_EQ(trend->GetLastVertexCounts(), std::vector<size_t>{18}) << "nine steps, no lead-in";
    EXPECT_EQ(trend->GetLastMarkerCounts(), std::vector<size_t>{9});
    EXPECT_GT(columns(picture), trend->GetClientSize().x * 3 / 4);
    // Both ends of the axis are ticked and labelled.
    std::vector<TimeAxis::Tick> ticks = const_cast<TimeAxis&>(trend->GetTimeAxis()).Layout(50);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().time, first);
    EXPECT_EQ(ticks.back().time, first + 16);
    EXPECT_TRUE(ticks.front().labelled);
    trend->SetZoom(2);
    trend->UpdatePlot();
    Rendered(trend);
    EXPECT_EQ(trend->GetSpan(), 8);
    EXPECT_FALSE(trend->IsFitted());
    EXPECT_EQ(trend->GetTo(), first + 16) << "scrolled to the newest";
    EXPECT_GT(trend->GetVirtualSize().x, trend->GetClientSize().x);
    trend->SetZoom(1);

    samples.SetComplete(false);
    trend->ResetView();
    trend->UpdatePlot();
    picture = Rendered(trend);
    EXPECT_FALSE(trend->IsFitted());
    EXPECT_EQ(trend->GetSpan(), 600) << "300 samples of 2 s";
    EXPECT_EQ(trend->GetFrom(), first);
    EXPECT_EQ(trend->GetLastVertexCounts(), std::vector<size_t>{18}) << "the same steps while it grows";
    EXPECT_EQ(trend->GetLastMarkerCounts(), std::vector<size_t>{0})
        << "crowded at the right: a line, not a band of dots over the axis";
    EXPECT_LT(columns(picture), trend->GetClientSize().x / 10) << "the 16 s at the right of 600 s";

    trend->SetModel(&dense);
    trend->UpdatePlot();
    Rendered(trend);
    ASSERT_EQ(trend->GetLastMarkerCounts().size(), 1u);
    EXPECT_EQ(trend->GetLastMarkerCounts()[0], 0u) << "a line of 300 samples needs no dots";
}

// Bars of 30, 10 and 0: shares 75 %, 25 % and 0 %, the zero bar 2 pixels tall; a
// NaN or infinite value counts as 0; all zero: frame and axis, no bars.
TEST(BarPlotTest, BarsShowTheirShares) {
    FixedValues values({30, 10, 0, NAN, INFINITY});
    FixedValues zeros({0, 0});
    guitest::TestFrame frame(wxSize(500, 360), "bars");
    auto* bar = FillFrame(frame, new BarPlot(frame.get(), wxID_ANY));
    bar->m_showLegend = false;  // its squares would add to the bars' colours
    bar->SetModel(&values);
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_bar_shares");
    const wxBitmap picture = Rendered(bar);
    std::vector<YDataset*> datasets;
    values.GetDatasets(datasets);
    // Column by column, the height of each bar in its fill or its darker outline.
    const wxImage image = picture.ConvertToImage();
    std::vector<int> tallest;
    for (YDataset* dataset : datasets) {
        const wxColour fill = dataset->GetColour();
        const wxColour edge = ScaleColour(fill, 0.9);
        int most = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            int height = 0;
            for (int y = 0; y < image.GetHeight(); ++y) {
                const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                height += c == fill || c == edge;
            }
            most = std::max(most, height);
        }
        tallest.push_back(most);
    }
    EXPECT_GT(tallest[0], 3 * tallest[1] - 4);
    EXPECT_LT(tallest[0], 3 * tallest[1] + 4);
    EXPECT_EQ(tallest[2], 2) << "a zero bar is 2 pixels tall";
    EXPECT_EQ(tallest[3], 2) << "NaN shows as 0";
    EXPECT_EQ(tallest[4], 2) << "infinity shows as 0";
    // The axis is scaled for 30 × 1.05.
    EXPECT_EQ(bar->GetValueAxis().GetScale().top, 35.0);

    bar->SetModel(&zeros);
    const wxBitmap empty = Rendered(bar);
    EXPECT_EQ(bar->GetValueAxis().GetScale().top, 1.0) << "all zero: an axis for 1.0";
    unsigned palette = 0;
    EXPECT_EQ(CountPixels(empty, NextPaletteColour(palette)), 0) << "and no bars";
    EXPECT_EQ(NoticePixels(empty), 0) << "the frame and axis, not \"No Data.\"";
}

// Hosts of one vendor share the start of their names, which a legend beside the
// bars shortens: pointing at a legend name shows the whole name as a tooltip.
TEST(BarPlotTest, ALegendNameShowsItsWholeNameWhenPointedAt) {
    const std::vector<wxString> names = {"VMware, Inc. 00:0c:29:64:00:11", "VMware, Inc. 00:0c:29:3a:51:10",
                                         "VMware, Inc. 00:50:56:c0:00:08"};
    FixedValues values({30, 20, 10}, names);
    guitest::TestFrame frame(wxSize(420, 260), "legend");
    auto* bar = FillFrame(frame, new BarPlot(frame.get(), wxID_ANY));
    bar->m_legendPosition = wxRIGHT;
    bar->SetModel(&values);
    guitest::Settle();
    Rendered(bar);
    guitest::SaveScreenshot(frame.get(), "overview_bar_legend_names");
    // The pointer moved over the whole plot.
    std::vector<std::string> tips;
    for (int y = 0; y < bar->GetClientSize().y; y += 2) {
        for (int x = 0; x < bar->GetClientSize().x; x += 4) {
            wxMouseEvent motion(wxEVT_MOTION);
            motion.SetPosition(wxPoint(x, y));
            motion.SetEventObject(bar);
            bar->ProcessWindowEvent(motion);
            const std::string tip = bar->GetToolTipText().utf8_string();
            if (!tip.empty() && std::find(tips.begin(), tips.end(), tip) == tips.end()) {
                tips.push_back(tip);
            }
        }
    }
    std::sort(tips.begin(), tips.end());
    std::vector<std::string> expected;
    for (const wxString& name : names) {
        expected.push_back(name.utf8_string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tips, expected);
}

// A graph's name wider than its chart was drawn cut with nothing to show it
// whole: pointing at the title shows the whole name as the toolkit's tooltip.
TEST(BarPlotTest, ACutTitleShowsItsWholeNameWhenPointedAt) {
    class Titled : public FixedValues {
    public:
        using FixedValues::FixedValues;
        wxString GetTitle() override { return title; }
        wxString title = "Uplink utilization of the branch office routers towards the regional warehouses";
    };
    Titled values({30, 20, 10});
    guitest::TestFrame frame(wxSize(300, 260), "cut title");
    auto* bar = FillFrame(frame, new BarPlot(frame.get(), wxID_ANY));
    bar->SetModel(&values);
    guitest::Settle();
    bar->Refresh();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !bar->GetCutTitle().rect.IsEmpty(); })) << "the title is not cut";
    EXPECT_EQ(bar->GetCutTitle().name, values.title);
    const wxRect title = bar->GetCutTitle().rect;
    wxUIActionSimulator mouse;
    const wxPoint away(std::max(0, frame->GetScreenPosition().x - 20), std::max(0, frame->GetScreenPosition().y - 20));
    guitest::MovePointer(mouse, away);
    guitest::MovePointer(mouse, bar->ClientToScreen(wxPoint(title.x + title.width / 2, title.y + title.height / 2)));
    EXPECT_TRUE(guitest::PumpUntil([&] { return guitest::ShownTooltipText() == values.title; }))
        << "tooltip \"" << guitest::ShownTooltipText().utf8_string() << "\"";
    guitest::SaveScreen("overview_bar_cut_title_tooltip");
    guitest::MovePointer(mouse, away);
}

// Ten top hosts beside a pie as tall as the overview gives a chart on 800- and
// 1000-pixel screens: every legend row drawn lies whole inside the chart, rows
// apart, and the legend lists the hosts from the largest without a gap.
TEST(PiePlotTest, ALegendOfTenHostsShowsNoRowCut) {
    std::vector<double> values;
    std::vector<wxString> names;
    for (int i = 0; i < 10; ++i) {
        values.push_back(100.0 - 9 * i);
        names.push_back(wxString::Format("192.168.10.%d", 101 + i));
    }
    FixedValues hosts(values, names);
    for (const wxSize size : {wxSize(620, ChartMinimumHeight(800)), wxSize(780, ChartMinimumHeight(1000))}) {
        SCOPED_TRACE(size.y);
        guitest::TestFrame frame(size, "top hosts legend");
        frame->SetClientSize(size);
        auto* pie = FillFrame(frame, new PiePlot(frame.get(), wxID_ANY));
        pie->m_legendPosition = wxRIGHT;
        pie->SetModel(&hosts);
        ASSERT_TRUE(guitest::PumpUntil([&] { return pie->GetClientSize() == size; })) << pie->GetClientSize().y;
        guitest::Settle();
        Rendered(pie);
        guitest::SaveScreenshot(frame.get(), wxString::Format("overview_top_hosts_legend_%d", size.y));
        const std::vector<LegendName>& rows = pie->GetLegendNames();
        ASSERT_FALSE(rows.empty());
        const wxRect inside(pie->GetClientSize());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, names[i]);
            EXPECT_TRUE(inside.Contains(rows[i].rect)) << i << " " << rows[i].rect.GetBottom();
            if (i > 0) {
                EXPECT_GE(rows[i].rect.y, rows[i - 1].rect.GetBottom()) << i;
            }
        }
    }
}

// A trace shorter than two sample intervals used to draw blank curve charts: a
// curve of one vertex drew nothing, and a chart whose datasets hold no sample
// showed neither a curve nor "No Data.".
TEST_F(ShortTrace, OneSampleIsADotAndNoSampleSaysNoData) {
    MyPlotModel packets(engine, Graph(L"Packets"));
    guitest::TestFrame frame(wxSize(520, 360), "short trace");
    auto* trend = FillFrame(frame, new TrendPlot(frame.get(), wxID_ANY));
    trend->SetModel(&packets);
    trend->UpdatePlot();
    guitest::Settle();
    guitest::SaveScreenshot(frame.get(), "overview_short_trace_curve");
    const std::vector<TrendDataset*>& series = packets.GetTrendDatasets();
    ASSERT_FALSE(series.empty());
    ASSERT_LE(series[0]->GetPointCount(), 1u) << "smtp.pcap lies within one second";
    const wxBitmap picture = Rendered(trend);
    unsigned palette = 0;
    const wxColour first = NextPaletteColour(palette);
    if (series[0]->GetPointCount() == 1) {
        // The sample's step, from the first packet to the last, and a dot on it.
        ASSERT_EQ(trend->GetLastVertexCounts().at(0), 2u);
        EXPECT_EQ(trend->GetLastMarkerCounts().at(0), 1u);
        EXPECT_GE(CountPixels(picture, first), 9) << "the one sample is drawn as a dot";
        EXPECT_EQ(NoticePixels(picture), 0);
    } else {
        EXPECT_GT(NoticePixels(picture), 20) << "\"No Data.\" over the empty axes";
        EXPECT_EQ(trend->GetValueAxis().GetScale().top, 1.0) << "an empty chart's axis runs from 0 to 1";
    }

    // Fixed series of one sample and of none, at known times.
    FixedPlotModel one(1700000000, 1, 1, 1);
    trend->SetModel(&one);
    trend->ResetView();
    trend->UpdatePlot();
    const wxBitmap dot = Rendered(trend);
    ASSERT_EQ(trend->GetLastVertexCounts(), std::vector<size_t>{2}) << "one step";
    EXPECT_GE(CountPixels(dot, first), 9);
    EXPECT_EQ(NoticePixels(dot), 0);
    // The axis names the sample's second instead of showing no time at all.
    EXPECT_EQ(trend->GetTo(), 1700000000);
    std::vector<TimeAxis::Tick> ticks = const_cast<TimeAxis&>(trend->GetTimeAxis()).Layout(50);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(ticks[0].labelled);
    EXPECT_EQ(ticks[0].time, 1700000000u);

    FixedPlotModel none(1700000000, 0, 1, 2);
    trend->SetModel(&none);
    trend->ResetView();
    trend->UpdatePlot();
    const wxBitmap empty = Rendered(trend);
    EXPECT_GT(NoticePixels(empty), 20) << "\"No Data.\" over the empty axes";
    guitest::SaveScreenshot(frame.get(), "overview_empty_curve");
}

TEST(ValueAxisTest, TheWidestTickLabelFitsBesideTheAxis) {
    // With one decimal the top label ("10.0") is wider than the first step's
    // ("1.0"); the axis used to be as wide as the step's, and "10.0" read "1...".
    guitest::TestFrame frame(wxSize(300, 200), "axis");
    auto* bar = FillFrame(frame, new BarPlot(frame.get(), wxID_ANY));
    ValueAxis axis(bar);
    for (const double maximum : {0.9, 8.5, 99.0}) {
        SCOPED_TRACE(maximum);
        axis.Reset();
        axis.SetRange(maximum, wxRect(0, 0, 200, 150));
        wxBitmap bitmap(300, 200);
        wxMemoryDC dc(bitmap);
        dc.SetFont(*wxNORMAL_FONT);
        // Measured before drawing, in the font the axis measures with.
        const ValueScale& scale = axis.GetScale();
        std::vector<std::pair<wxString, int>> labels;
        for (int i = 0; i <= scale.ticks; ++i) {
            const wxString label = axis.Label(i * scale.step);
            labels.emplace_back(label, dc.GetTextExtent(label).x);
        }
        const int width = axis.Draw(dc);
        for (const auto& [label, textWidth] : labels) {
            EXPECT_GE(width, textWidth + 4) << label;
        }
    }
}

}  // namespace
