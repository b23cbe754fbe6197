/*
 * Checks how the document picks its quiet rows. Rows are examined every 10 pixels from the top of
 * image 1, and each row is the top of a 20-row window. A row is kept when no image 1 keypoint lies
 * in columns w1 - trim1 - 21 up to w1 - 2 of that window, and no image 2 keypoint lies in columns
 * trim2 up to trim2 + 19. The fixture builds both records directly, with blank working images and
 * hand-placed keypoints, then runs FindQuietRows and copies its table out.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "DocTestSupport.h"

namespace {

class QuietRowsTest : public DocTest {
protected:
    // Both records hold working images of the given sizes and the given keypoints.
    void Prepare(int w1, int h1, std::vector<CPoint> points1, std::vector<CPoint> points2)
    {
        // Both images take height h1. Image 2 is a fixed 50 columns wide, which is wider than its
        // window reaches in these tests.
        CPastiqDoc& d = NewDoc();
        d.m_source1.m_imageFunc.CreateRgbaImage(&d.m_source1.m_working, w1, h1);
        d.m_source2.m_imageFunc.CreateRgbaImage(&d.m_source2.m_working, 50, h1);
        Add(d.m_source1, points1);
        Add(d.m_source2, points2);
    }

    std::vector<int> QuietRows()
    {
        doc->FindQuietRows();
        // Only the first m_quietRowCount entries are copied, so a count left stale by
        // FindQuietRows would show up as extra rows.
        return std::vector<int>(doc->m_quietRows, doc->m_quietRows + doc->m_quietRowCount);
    }

private:
    static void Add(CSourceImage& record, const std::vector<CPoint>& points)
    {
        for (const CPoint& p : points) {
            // Each keypoint is a new CSurfPt appended to the record's list, with only its position
            // set.
            auto* k = new CSurfPt;
            k->m_pt = p;
            record.m_keypoints.AddTail(k);
        }
    }
};

} // namespace

TEST_F(QuietRowsTest, RowsExaminedFollowImage1sHeight)
{
    const struct {
        int h1;
        std::vector<int> rows;
    } cases[] = {{20, {}}, {21, {0}}, {31, {0, 10}}, {50, {0, 10, 20}}, {10, {}}};
    for (const auto& c : cases) {
        Prepare(100, c.h1, {}, {});
        EXPECT_EQ(QuietRows(), c.rows) << "h1 " << c.h1;
    }
}

TEST_F(QuietRowsTest, KeypointsBlockTheRowsWhoseWindowHoldsThem)
{
    // w1 = 100, TRIM1 = 3: image 1's window is columns 76..98; TRIM2 = 4: image 2's is 4..23.
    const struct {
        std::vector<CPoint> points1;
        std::vector<CPoint> points2;
        std::vector<int> rows;
    } cases[] = {
        {{}, {}, {0, 10, 20, 30, 40}},
        {{{99, 25}}, {}, {0, 10, 20, 30, 40}}, // image 1's last column never blocks
        {{{76, 25}}, {}, {0, 30, 40}},         // its first column: rows 10 and 20
        {{{75, 25}}, {}, {0, 10, 20, 30, 40}}, // left of the window
        {{{98, 0}}, {}, {10, 20, 30, 40}},
        {{}, {{4, 20}}, {0, 30, 40}},                   // row 20 is outside row 0's window
        {{}, {{3, 20}, {24, 20}}, {0, 10, 20, 30, 40}}, // beside image 2's window
        {{}, {{23, 59}}, {0, 10, 20, 30}},
        {{{80, 5}}, {{10, 45}}, {10, 20}},
    };
    for (const auto& c : cases) {
        // With h1 = 61 the rows examined are 0 to 40. A keypoint on row r blocks each examined y
        // with y <= r < y + 20, so (76, 25) blocks 10 and 20, and image 2's (23, 59) blocks only
        // 40.
        Prepare(100, 61, c.points1, c.points2);
        doc->m_trim1 = 3;
        doc->m_trim2 = 4;
        EXPECT_EQ(QuietRows(), c.rows);
    }
}

TEST_F(QuietRowsTest, NoRowsWithoutBothWorkingImagesAndNoMoreThanTheTableHolds)
{
    CPastiqDoc& d = NewDoc();
    // The count is set by hand first: with neither working image, FindQuietRows must still leave
    // zero rows rather than the old count.
    d.m_quietRowCount = 5;
    EXPECT_TRUE(QuietRows().empty());

    // A 20600-row image offers 2058 rows (0 to 20570). The table keeps only the first
    // QUIET_ROWS_MAX of them, so the last kept row is 10 * (QUIET_ROWS_MAX - 1).
    Prepare(30, 20600, {}, {});
    const std::vector<int> rows = QuietRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(QUIET_ROWS_MAX));
    EXPECT_EQ(rows.back(), 10 * (QUIET_ROWS_MAX - 1));
}

// Many keypoints around both windows, also outside the images and on negative rows, against the
// rule written out per examined row.
TEST_F(QuietRowsTest, SameRowsAsTheRuleAppliedRowByRow)
{
    // A fixed seed makes the 60 rounds identical on every run, so the round printed on failure can
    // be replayed.
    std::mt19937 random(7);
    for (int round = 0; round < 60; round++) {
        const int w1 = 40 + static_cast<int>(random() % 60);
        const int h1 = 1 + static_cast<int>(random() % 400);
        const int trim1 = static_cast<int>(random() % 8);
        const int trim2 = static_cast<int>(random() % 8);
        auto points = [&](int left, int right) {
            std::vector<CPoint> list;
            const int count = static_cast<int>(random() % 12);
            for (int i = 0; i < count; i++) {
                // Columns run from two left of a window to one right of it, and rows from 25 above
                // the image to 24 below it, so every edge of both windows is probed from each
                // side.
                list.emplace_back(left - 2 + static_cast<int>(random() % (right - left + 4)),
                                  -25 + static_cast<int>(random() % (h1 + 50)));
            }
            return list;
        };
        const std::vector<CPoint> points1 = points(w1 - trim1 - 21, w1);
        const std::vector<CPoint> points2 = points(trim2, trim2 + 20);
        Prepare(w1, h1, points1, points2);
        doc->m_trim1 = trim1;
        doc->m_trim2 = trim2;

        std::vector<int> expected;
        const auto anyIn = [](const std::vector<CPoint>& list, int left, int top, int right, int bottom) {
            for (const CPoint& p : list) {
                if (p.x >= left && p.x < right && p.y >= top && p.y < bottom)
                    return true;
            }
            return false;
        };
        // The right bound w1 - 1 is exclusive, so image 1's last column never blocks; image 2's
        // window is 20 columns from trim2.
        for (int y = 0; y < h1 - 20; y += 10) {
            if (!anyIn(points1, w1 - trim1 - 21, y, w1 - 1, y + 20) &&
                !anyIn(points2, trim2, y, trim2 + 20, y + 20))
                expected.push_back(y);
        }
        ASSERT_EQ(QuietRows(), expected) << "round " << round << ", w1 " << w1 << ", h1 " << h1;
    }
}
