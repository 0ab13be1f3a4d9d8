// What the scan commands ask of the scanner and the session, and the brightness and contrast
// track bars.

#include "app/acquire/ScanPlan.h"
#include "scanning/HALIOParamsVals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Catches duplex sides not counted in the split, the flatbed split or blank-checked, and a
// count of pages asked of the feeder.
TEST(ScanPlanTest, ScanAllFollowsTheSourceAndThePagesPerDocument)
{
    struct Case
    {
        TeEmplacementDoc source;
        int pagesPerDocument;
        bool duplex;
        TModeDigitalisation mode;
        int wanted;
        bool blankRule;
    };
    using M = TModeDigitalisation;
    const Case cases[] = {
        {Chargeur, 1, true, M::mdMultiDocuments, 2, true},
        {Chargeur, 2, false, M::mdMultiDocuments, 2, true},
        {Chargeur, 0, true, M::mdMonoDocument, 0, true},
        {Automatique, 3, true, M::mdMultiDocuments, 6, true},
        {Plateau, 3, true, M::mdMonoDocument, 1, false},
    };
    const THALIOParamsVals preset(true);
    for (const Case &c : cases) {
        TSConfigNumerisation config;
        config.eEmplacementDocument = c.source;
        config.iNbPageDoc = c.pagesPerDocument;
        config.bRectoVerso = c.duplex;
        config.fParamBlanc_Prct = 98.5;
        const TScanPlan plan = TScanPlanner::ScanAll(config, preset);
        EXPECT_EQ(c.mode, plan.Settings.Mode) << c.source << c.pagesPerDocument;
        EXPECT_EQ(c.wanted, plan.Settings.iPagesPerDocument) << c.source << c.pagesPerDocument;
        EXPECT_EQ(c.blankRule, plan.Settings.bBlankRule) << c.source;
        EXPECT_EQ(0, plan.iPages);
        EXPECT_EQ(c.duplex, plan.bDuplex);
        EXPECT_DOUBLE_EQ(98.5, plan.Settings.Blank.fParamBlanc_Prct);
        EXPECT_EQ(imaging::TiffCompression::G4, plan.Settings.PageParams.compression);
        EXPECT_EQ(1, plan.Settings.PageParams.bitsPerSample);
    }
}

// Catches a stored page count of 2^30 doubled for duplex into a negative count (an overflow).
TEST(ScanPlanTest, HugeStoredPagesPerDocumentGivesTheLargestSplit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.cfg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Configuration]\r\nNbPagesDoc=1073741824\r\nRectoVerso=1\r\n");
    file.close();
    TSConfigNumerisation config;
    config.LoadConfig(path);
    const TScanPlan plan = TScanPlanner::ScanAll(config, THALIOParamsVals(true));
    EXPECT_EQ(TModeDigitalisation::mdMultiDocuments, plan.Settings.Mode);
    EXPECT_EQ(2 * TSConfigNumerisation::kPagesPerDocumentMax, plan.Settings.iPagesPerDocument);
}

// Catches an automatic source scanning the flatbed while the feeder holds paper (or the
// reverse), a configured source overridden by the sensor, and a flatbed page blank-checked or
// split off as a feeder batch.
TEST(ScanPlanTest, AutomaticSourceFollowsTheFeederSensor)
{
    using P = scanner::FeederPaper;
    struct Case
    {
        TeEmplacementDoc configured;
        P paper;
        TeEmplacementDoc source;
    };
    const Case cases[] = {
        {Automatique, P::Loaded, Chargeur},     {Automatique, P::Empty, Plateau},
        {Automatique, P::Unknown, Automatique}, {Chargeur, P::Empty, Chargeur},
        {Chargeur, P::Unknown, Chargeur},       {Plateau, P::Loaded, Plateau},
    };
    const THALIOParamsVals preset(true);
    for (const Case &c : cases) {
        const TeEmplacementDoc source = TScanPlanner::ResolveSource(c.configured, c.paper);
        EXPECT_EQ(c.source, source) << c.configured << " " << static_cast<int>(c.paper);
        TSConfigNumerisation config;
        config.eEmplacementDocument = source;
        config.iNbPageDoc = 2;
        const bool flatbed = source == Plateau;
        for (const TScanPlan &plan : {TScanPlanner::ScanAll(config, preset),
                                      TScanPlanner::AddPages(config, preset, true, false)}) {
            EXPECT_EQ(source, plan.eSource);
            EXPECT_EQ(!flatbed, plan.Settings.bBlankRule) << source;
        }
        const TScanPlan all = TScanPlanner::ScanAll(config, preset);
        EXPECT_EQ(flatbed ? TModeDigitalisation::mdMonoDocument
                          : TModeDigitalisation::mdMultiDocuments,
                  all.Settings.Mode)
            << source;
    }
}

// Catches one side asked for a recto-verso page, and a replacement scanning both sides.
TEST(ScanPlanTest, AddAndReplaceAskForTheirPages)
{
    const THALIOParamsVals preset(true);
    const TSConfigNumerisation config;
    struct Case
    {
        TScanPlan plan;
        int images;
        bool duplex;
    };
    const Case cases[] = {
        {TScanPlanner::AddPages(config, preset, false, false), 1, false},
        {TScanPlanner::AddPages(config, preset, false, true), 2, true},
        {TScanPlanner::AddPages(config, preset, true, false), 0, false},
        {TScanPlanner::AddPages(config, preset, true, true), 0, true},
        {TScanPlanner::ReplacePage(config, preset), 1, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TModeDigitalisation::mdMonoDocument, c.plan.Settings.Mode);
        EXPECT_EQ(c.images, c.plan.iPages);
        EXPECT_EQ(c.duplex, c.plan.bDuplex);
    }
}

// Catches duplex kept for a device without it (10 sheets split 4, 4 and 2 at 2 pages per
// document): the plan scans one side, counts documents in sheets again and says it dropped
// duplex; a plan without duplex is left alone.
TEST(ScanPlanTest, WithoutDuplexCountsSheets)
{
    const THALIOParamsVals preset(true);
    TSConfigNumerisation config;
    config.eEmplacementDocument = Chargeur;
    config.iNbPageDoc = 2;
    config.bRectoVerso = true;
    const struct
    {
        TScanPlan asked;
        int images;
        int perDocument;
    } cases[] = {
        {TScanPlanner::ScanAll(config, preset), 0, 2},
        {TScanPlanner::AddPages(config, preset, false, true), 1, 1},
        {TScanPlanner::AddPages(config, preset, true, true), 0, 0},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.asked.bDuplex);
        const TScanPlan plan = TScanPlanner::WithoutDuplex(c.asked);
        EXPECT_FALSE(plan.bDuplex);
        EXPECT_TRUE(plan.bDuplexDropped);
        EXPECT_EQ(plan.iPages, c.images);
        EXPECT_EQ(plan.Settings.iPagesPerDocument, c.perDocument);
        EXPECT_EQ(plan.Settings.Mode, c.asked.Settings.Mode);
    }
    const TScanPlan simplex = TScanPlanner::AddPages(config, preset, false, false);
    EXPECT_FALSE(TScanPlanner::WithoutDuplex(simplex).bDuplexDropped);
    EXPECT_EQ(TScanPlanner::WithoutDuplex(simplex).iPages, 1);
}

// Catches a bar shown for an empty range or a zero step, and bounds not scaled by 100.
TEST(ScanPlanTest, TrackBarsFollowTheScannerRange)
{
    struct Case
    {
        std::optional<scanner::Range> range;
        bool visible;
        int min, max, tick;
    };
    const Case cases[] = {
        {std::nullopt, false, 0, 0, 0},
        {scanner::Range{0, 0, 1}, false, 0, 0, 0},
        {scanner::Range{1, -1, 1}, false, 0, 0, 0},
        {scanner::Range{-1, 1, 0}, false, 0, 0, 0},
        {scanner::Range{-1, 1, 0.1}, true, -100, 100, 10},
        {scanner::Range{-100, 100, 1}, true, -10000, 10000, 100},
        {scanner::Range{-0.555, 0.555, 0.011}, true, -55, 55, 1},
    };
    for (const Case &c : cases) {
        const TScanTrackBar bar = TScanPlanner::TrackBar(c.range);
        EXPECT_EQ(c.visible, bar.bVisible);
        EXPECT_EQ(c.min, bar.iMin);
        EXPECT_EQ(c.max, bar.iMax);
        EXPECT_EQ(c.tick, bar.iTick);
        const std::optional<double> value = TScanPlanner::TrackBarValue(bar, 250);
        EXPECT_EQ(c.visible, value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(2.5, *value);
        }
    }
}

// Catches a scan written into the trash.
TEST(ScanPlanTest, TheTrashScansIntoTheUnfiledTray)
{
    EXPECT_EQ(QStringLiteral("Documents à classer"), TScanPlanner::ScanTrayFolderName("Trash"));
    for (const QString &tray :
         {QStringLiteral("Documents à classer"), QStringLiteral("31"), QStringLiteral("GED")})
        EXPECT_EQ(tray, TScanPlanner::ScanTrayFolderName(tray));
}
