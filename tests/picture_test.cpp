// SPDX-License-Identifier: GPL-2.0-or-later
// The lock picture: the DATA lines that hold it, the image they make, and the
// generator that wrote them.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "pc98/data.h"
#include "support/system.h"
#include "support/temp_folder.h"
#include "support/test_host.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 202;
constexpr int kHeight = 153;
constexpr int kRowBytes = 26;
constexpr int kValues = 3983;

struct DataLine {
    int number = 0;
    std::string text;
    std::vector<std::int32_t> values;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The table's lines, read as the BASIC would: "<number> DATA v , v , ...".
// A line that does not read so is reported and left out.
std::vector<DataLine> Lines(std::string_view table) {
    std::vector<DataLine> lines;
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::string_view text = table.substr(0, end);
        table.remove_prefix(std::min(end + 1, table.size()));
        if (text.empty()) continue;

        DataLine line;
        line.text = text;
        const std::size_t keyword = text.find(" DATA");
        const auto [rest, error] = std::from_chars(text.data(), text.data() + keyword, line.number);
        if (keyword == std::string_view::npos || error != std::errc{} || rest != text.data() + keyword) {
            ADD_FAILURE() << "not a DATA line: " << text;
            continue;
        }
        std::string_view values = text.substr(keyword + 5);
        bool good = true;
        while (good) {
            const std::size_t comma = std::min(values.find(','), values.size());
            const std::string_view item = Trim(values.substr(0, comma));
            std::int32_t value = 0;
            const auto [last, bad] = std::from_chars(item.data(), item.data() + item.size(), value);
            good = !item.empty() && bad == std::errc{} && last == item.data() + item.size();
            if (good) line.values.push_back(value);
            if (comma == values.size()) break;
            values.remove_prefix(comma + 1);
        }
        if (!good) {
            ADD_FAILURE() << "bad value in line " << line.number << ": " << text;
            continue;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::int32_t> Values(const std::vector<DataLine>& lines) {
    std::vector<std::int32_t> values;
    for (const DataLine& line : lines) values.insert(values.end(), line.values.begin(), line.values.end());
    return values;
}

std::vector<std::uint8_t> Bytes(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    return bytes;
}

// The PlaneImage at the front of the table's bytes.
class Picture {
public:
    explicit Picture(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int Width() const { return bytes_[0] | bytes_[1] << 8; }
    int Height() const { return bytes_[2] | bytes_[3] << 8; }
    std::uint8_t PlaneByte(int y, int plane, int i) const {
        return bytes_[4 + (y * 4 + plane) * kRowBytes + i];
    }
    int Colour(int x, int y) const {
        int colour = 0;
        for (int plane = 0; plane < 4; ++plane)
            colour |= (PlaneByte(y, plane, x / 8) >> (7 - x % 8) & 1) << plane;
        return colour;
    }
    bool Lit(int x, int y) const { return Colour(x, y) != 0; }

    // The lit share of a rectangle, corners included.
    double Density(int x1, int y1, int x2, int y2) const {
        int lit = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) lit += Lit(x, y);
        return static_cast<double>(lit) / ((x2 - x1 + 1) * (y2 - y1 + 1));
    }
    // The lit share of a rectangle's surroundings, `margin` dots wide, within
    // the body and the picture.
    double DensityAround(int x1, int y1, int x2, int y2, int margin) const {
        int lit = 0, all = 0;
        for (int y = std::max(36, y1 - margin); y <= std::min(kHeight - 1, y2 + margin); ++y) {
            for (int x = std::max(15, x1 - margin); x <= std::min(184, x2 + margin); ++x) {
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
                lit += Lit(x, y);
                ++all;
            }
        }
        return static_cast<double>(lit) / all;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

const std::vector<DataLine>& TableLines() {
    static const std::vector<DataLine> lines = Lines(LockPicture);
    return lines;
}

const Picture& ThePicture() {
    static const Picture picture(Bytes(Values(TableLines())));
    return picture;
}

// ---------------------------------------------------------------------------
// The DATA lines

TEST(LockPictureTable, Has664LinesFrom150OnSixValuesEachButTheLast) {
    const std::vector<DataLine>& lines = TableLines();
    ASSERT_EQ(lines.size(), 664u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].number, 150 + static_cast<int>(i));
        EXPECT_EQ(lines[i].values.size(), i + 1 < lines.size() ? 6u : 5u) << "line " << lines[i].number;
    }
    EXPECT_EQ(Values(lines).size(), static_cast<std::size_t>(kValues));
}

// Every value as the BASIC lists it: a blank or minus sign before, a blank
// after, one blank more before the first and none after the last.
TEST(LockPictureTable, ReadsAsTheBasicListsIt) {
    const std::vector<DataLine>& lines = TableLines();
    ASSERT_EQ(lines.size(), 664u);
    EXPECT_EQ(lines.front().text, "150 DATA  10027210 , 67108864 , 8389249 , 0 , 0 ,-1543372800");
    EXPECT_EQ(lines[662].text, "812 DATA  0 , 0 , 0 , 0 , 0 , 0");
    EXPECT_EQ(lines[663].text, "813 DATA  0 , 0 , 0 , 0 , 0");
    for (const DataLine& line : lines) {
        std::string listed = std::to_string(line.number) + " DATA ";
        for (std::size_t i = 0; i < line.values.size(); ++i) {
            if (i > 0) listed += ",";
            listed += (line.values[i] < 0 ? "" : " ") + std::to_string(line.values[i]);
            if (i + 1 < line.values.size()) listed += " ";
        }
        EXPECT_EQ(line.text, listed);
    }
    const std::string_view table = LockPicture;
    EXPECT_EQ(table.find('\r'), std::string_view::npos);
    EXPECT_EQ(table.find('\t'), std::string_view::npos);
}

TEST(LockPictureTable, TheMachinesReadWalksItToTheSameValues) {
    TestHost host;
    const std::vector<std::int32_t> values = Values(TableLines());
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kValues));
    pc98::RestoreData(LockPicture);
    int mismatches = 0;
    for (std::int32_t v : values) mismatches += ReadDataValue() != v;
    EXPECT_EQ(mismatches, 0);
}

TEST(LockPictureTable, HoldsA202By153ImageAndSixteenZeroBytes) {
    const std::vector<std::uint8_t> bytes = Bytes(Values(TableLines()));
    ASSERT_EQ(bytes.size(), 15932u);
    EXPECT_EQ(ThePicture().Width(), kWidth);
    EXPECT_EQ(ThePicture().Height(), kHeight);
    EXPECT_EQ(4 + kHeight * 4 * kRowBytes, 15916);
    EXPECT_TRUE(std::all_of(bytes.end() - 16, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// ---------------------------------------------------------------------------
// The image

// White dots on black and nothing else: planes 0-2 alike, plane 3 clear, and
// the dots past the right edge in each row's last byte clear.
TEST(LockPicture, IsWhiteDotsOnBlack) {
    const Picture& p = ThePicture();
    ASSERT_EQ(Bytes(Values(TableLines())).size(), 15932u);
    for (int y = 0; y < kHeight; ++y) {
        for (int i = 0; i < kRowBytes; ++i) {
            const std::uint8_t plane0 = p.PlaneByte(y, 0, i);
            EXPECT_EQ(p.PlaneByte(y, 1, i), plane0) << "row " << y << " byte " << i;
            EXPECT_EQ(p.PlaneByte(y, 2, i), plane0) << "row " << y << " byte " << i;
            EXPECT_EQ(p.PlaneByte(y, 3, i), 0) << "row " << y << " byte " << i;
        }
        EXPECT_EQ(p.PlaneByte(y, 0, kRowBytes - 1) & 0x3F, 0) << "row " << y;
    }
}

struct Region {
    const char* name;
    int x1, y1, x2, y2;
};

TEST(LockPicture, IsBlackOutsideTheLock) {
    const Region black[] = {
        {"left of the left leg", 0, 0, 20, 12},
        {"between the legs", 51, 0, 148, 12},
        {"right of the right leg", 183, 0, 201, 12},
        {"the moving piece's top row", 112, 12, 147, 12},
        {"the gap between the collars", 51, 27, 148, 35},
        {"the moving piece's bottom row", 112, 27, 147, 27},
        {"left of the body", 0, 27, 14, 152},
        {"right of the body", 185, 27, 201, 152},
        {"below the lower left corner", 15, 148, 19, 152},
        {"below the lower right corner", 180, 148, 184, 152},
    };
    const Picture& p = ThePicture();
    for (const Region& r : black) EXPECT_EQ(p.Density(r.x1, r.y1, r.x2, r.y2), 0.0) << r.name;
}

// The bar must show in every column: the opening lock moves a piece of it.
TEST(LockPicture, ShowsTheBarLegsAndCollarsInEveryColumn) {
    const Region parts[] = {
        {"the bar", 0, 13, 201, 26},
        {"the left leg", 21, 0, 50, 12},
        {"the right leg", 149, 0, 182, 12},
        {"the left collar", 15, 27, 50, 35},
        {"the right collar", 149, 27, 184, 35},
    };
    const Picture& p = ThePicture();
    for (const Region& r : parts) {
        for (int x = r.x1; x <= r.x2; ++x)
            EXPECT_GT(p.Density(x, r.y1, x, r.y2), 0.0) << r.name << ", x " << x;
    }
}

TEST(LockPicture, TheBodysLowerCornersAreRounded) {
    const Picture& p = ThePicture();
    int first = kWidth, last = -1;
    for (int x = 0; x < kWidth; ++x) {
        if (p.Lit(x, 152)) first = std::min(first, x), last = x;
    }
    EXPECT_GE(first, 25);
    EXPECT_LE(first, 38);
    EXPECT_GE(last, 154);
    EXPECT_LE(last, 172);
    // Above the corners the body is full width.
    EXPECT_GT(p.Density(15, 36, 18, 120), 0.2);
    EXPECT_GT(p.Density(181, 36, 184, 120), 0.1);
}

// The dials' black digits are written over these cells and must read at once.
TEST(LockPicture, TheDigitCellsAreNearlySolidWhite) {
    const Picture& p = ThePicture();
    for (int left : {46, 78, 110, 142})
        EXPECT_GE(p.Density(left, 112, left + 15, 127), 0.85) << "cell at x " << left;
}

TEST(LockPicture, TheDividersCutTheBandIntoFourWindows) {
    const Picture& p = ThePicture();
    for (int x : {66, 100, 132}) {
        EXPECT_EQ(p.Density(x, 100, x, 139), 0.0) << "divider at x " << x;
        EXPECT_GT(p.Density(x - 4, 108, x - 2, 132), 0.8) << "left of the divider at x " << x;
        EXPECT_GT(p.Density(x + 2, 108, x + 4, 132), 0.8) << "right of the divider at x " << x;
    }
    const Region windows[] = {{"first", 40, 106, 63, 134},
                              {"second", 69, 104, 97, 136},
                              {"third", 103, 104, 129, 136},
                              {"fourth", 135, 106, 163, 134}};
    for (const Region& w : windows) {
        EXPECT_GT(p.Density(w.x1, w.y1, w.x2, w.y2), 0.75) << w.name << " window";
        EXPECT_GT(p.Density(w.x1, w.y1, w.x2, w.y2), 1.5 * p.Density(w.x1, 58, w.x2, 70))
            << w.name << " window against the body above it";
    }
}

// Darker than the face around them: the mark and the holes; lighter: the band.
TEST(LockPicture, TheMarkAndTheHolesAreDarkerThanTheFace) {
    const Region dark[] = {
        {"the mark", 75, 38, 125, 56},
        {"the left hole", 76, 76, 90, 83},
        {"the right hole", 105, 76, 115, 83},
    };
    const Picture& p = ThePicture();
    for (const Region& r : dark) {
        const double inside = p.Density(r.x1, r.y1, r.x2, r.y2);
        const double around = p.DensityAround(r.x1, r.y1, r.x2, r.y2, 6);
        EXPECT_LT(inside, 0.6 * around) << r.name << ": " << inside << " against " << around;
    }
    EXPECT_LT(p.Density(76, 76, 90, 83), 0.05);
    EXPECT_LT(p.Density(105, 76, 115, 83), 0.05);
    // The face itself is a middle grey.
    const double face = p.Density(20, 60, 60, 90);
    EXPECT_GT(face, 0.3);
    EXPECT_LT(face, 0.7);
}

// The letters B, A and X in their own columns, with lighter gaps between.
TEST(LockPicture, TheMarkHasThreeLetters) {
    const Picture& p = ThePicture();
    const Region letters[] = {{"B", 75, 38, 89, 56}, {"A", 93, 38, 107, 56}, {"X", 111, 38, 125, 56}};
    const Region gaps[] = {{"B-A", 90, 38, 92, 56}, {"A-X", 108, 38, 110, 56}};
    for (const Region& gap : gaps) {
        for (const Region& letter : letters) {
            EXPECT_GT(p.Density(gap.x1, gap.y1, gap.x2, gap.y2),
                      p.Density(letter.x1, letter.y1, letter.x2, letter.y2))
                << gap.name << " against " << letter.name;
        }
    }
    // B's stem is dark all the way down; the middle of X is dark, its sides
    // halfway down are not.
    EXPECT_LT(p.Density(75, 40, 78, 54), 0.15);
    EXPECT_LT(p.Density(116, 45, 120, 49), 0.15);
    EXPECT_GT(p.Density(111, 45, 113, 49), 0.25);
    EXPECT_GT(p.Density(123, 45, 125, 49), 0.25);
}

// ---------------------------------------------------------------------------
// The generator

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(MakePicture, WritesTheCommittedFileByteForByte) {
    // A folder of its own: other runs of the tests may write theirs at the same time.
    const TempFolder folder("bax-picture");
    const std::filesystem::path out = folder.path() / "lock_picture.cpp";
    ASSERT_EQ(RunWithArgument(BAX_MAKE_PICTURE, out.string()), 0) << BAX_MAKE_PICTURE;
    const std::string committed =
        FileText(std::filesystem::path(BAX_SOURCE_DIR) / "game/picture/lock_picture.cpp");
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(FileText(out) == committed) << "run make_picture again and commit its output";
    // And the committed file is what the program holds.
    EXPECT_NE(committed.find(LockPicture), std::string::npos);
}

}  // namespace
