// A failed check's pictures: what writePng writes, readPng reads back as the same pixels, at
// sizes whose rows are not a multiple of any alignment.
#include <gtest/gtest.h>

#include <cstdio>

#include "png_file.h"

namespace {

TEST(PngFile, ReadsBackAsTheSamePixels) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{401, 299}}) {
        SCOPED_TRACE(testing::Message() << width << " by " << height);
        xdriver::Image image{width, height, {}};
        for (int i = 0; i < width * height; ++i) {
            image.pixels.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 7),
                                    static_cast<std::uint8_t>(255 - i % 256)});
        }
        const std::string path = ::testing::TempDir() + "picture.png";
        xdriver::writePng(image, path);
        const auto back = xdriver::readPng(path);
        std::remove(path.c_str());
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width, width);
        ASSERT_EQ(back->height, height);
        EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), back->pixels.begin(),
                               [](const xdriver::Rgb& a, const xdriver::Rgb& b) {
                                   return a.r == b.r && a.g == b.g && a.b == b.b;
                               }));
    }
    EXPECT_THROW(xdriver::writePng({1, 1, {{0, 0, 0}}}, "/no/such/folder/picture.png"),
                 std::runtime_error);
}

}  // namespace
