// A small model of the terminal screen for the editor tests: it replays what
// the program wrote (CP932 bytes and the escape sequences of the console
// layer) and gives the text of each row.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

// Replays program output into a grid of cells, so a test can ask what text stands where on the
// screen. feed sorts the bytes into controls, escape sequences and characters; characters go
// through put, which wraps, scrolls and uses blank to keep double-byte pairs whole. Rows and
// columns count from 0 inside and from 1 in the public methods. Cells and cursor carry over from
// one feed call to the next, but a half-received sequence or character does not, so each must
// arrive whole in one call.
class ScreenModel {
public:
    explicit ScreenModel(int rows = 30, int cols = 80) : rows_(rows), cols_(cols), cells_(rows, std::vector<Cell>(cols)) {}

    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                // escape gives back the index of the sequence's last byte; the loop's ++i then
                // steps past it.
                i = escape(bytes, i);
                continue;
            }
            if (b == '\r') {
                col_ = 0;
            } else if (b == '\n') {
                line_feed();
            } else if (b == '\b') {
                // After a write in the last column col_ is cols_. With 80 columns, backspace then
                // goes from 80 to 79 to 78, one left of the last column.
                if (col_ >= cols_) col_ = cols_ - 1;
                if (col_ > 0) --col_;
            } else if (b == '\a') {
                ++bells_;
            } else if (b < 0x20 || b == 0x7f) {
            } else if (is_lead(b) && i + 1 < bytes.size()) {
                put(std::string(bytes, i, 2), 2);
                ++i;
            } else {
                put(std::string(1, static_cast<char>(b)), 1);
            }
        }
    }

    // Text of row (from 1), trailing blanks removed.
    std::string row(int r) const {
        std::string s;
        for (const Cell& c : cells_[r - 1]) s += c.text;
        size_t end = s.find_last_not_of(' ');
        return end == std::string::npos ? "" : s.substr(0, end + 1);
    }
    // The text from column c (from 1) of row r.
    std::string row_from(int r, int c) const {
        std::string s;
        // Going by cells keeps a double-byte character whole: if it fills columns 3 and 4, asking
        // from column 4 starts with the text of column 5, not with a trail byte.
        for (int i = c - 1; i < cols_; ++i) s += cells_[r - 1][i].text;
        size_t end = s.find_last_not_of(' ');
        return end == std::string::npos ? "" : s.substr(0, end + 1);
    }
    std::string all() const {
        std::string s;
        for (int r = 1; r <= rows_; ++r) s += row(r) + "\n";
        return s;
    }
    int cursor_row() const { return row_ + 1; }
    // A wrap still pending is reported as the last column: col_ 80 of 80 gives 80, not 81.
    int cursor_column() const { return (col_ >= cols_ ? cols_ - 1 : col_) + 1; }
    int bells() const { return bells_; }

private:
    struct Cell {
        std::string text = " ";  // a double-byte character fills its first cell, "" the second
    };
    int rows_, cols_;
    std::vector<std::vector<Cell>> cells_;
    // col_ runs from 0 to cols_; the value cols_ means the row is full and the next character
    // wraps.
    int row_ = 0, col_ = 0;
    int bells_ = 0;

    // The gap 0xa0 to 0xdf holds the half-width katakana, which are single bytes and take one
    // cell.
    static bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }

    void line_feed() {
        col_ = 0;
        if (row_ < rows_ - 1) {
            ++row_;
            return;
        }
        // On the bottom row the cursor stays and the text moves: the top row is dropped and a
        // blank one added below.
        cells_.erase(cells_.begin());
        cells_.push_back(std::vector<Cell>(cols_));
    }
    void blank(int r, int c) {
        Cell& cell = cells_[r][c];
        // Blanking half of a double-byte character blanks the other half too.
        if (cell.text.empty() && c > 0) cells_[r][c - 1].text = " ";
        if (cell.text.size() == 2 && c + 1 < cols_) cells_[r][c + 1].text = " ";
        cell.text = " ";
    }
    void put(const std::string& text, int width) {
        // With 80 columns and col_ 79, one byte still fits and leaves col_ at 80, while a
        // double-byte character moves whole to the next row.
        if (col_ + width > cols_) line_feed();
        // Blanking first clears the other half of a double-byte character that is only partly
        // overwritten.
        blank(row_, col_);
        if (width == 2) blank(row_, col_ + 1);
        cells_[row_][col_].text = text;
        if (width == 2) cells_[row_][col_ + 1].text = "";
        col_ += width;
    }
    // An escape sequence at i; returns the index of its last byte.
    size_t escape(const std::string& s, size_t i) {
        // ESC without '[' swallows the one byte after it, or just itself at the end of the input.
        if (i + 1 >= s.size() || s[i + 1] != '[') return i + 1 < s.size() ? i + 1 : i;
        size_t j = i + 2;
        std::string params;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7e)) params += s[j++];
        // An unfinished sequence returns the size of the input, which ends the loop in feed.
        if (j >= s.size()) return j;
        const char final_byte = s[j];
        // Sequences with '?', such as showing or hiding the cursor, change no cells.
        if (!params.empty() && params[0] == '?') return j;
        std::vector<int> n;
        int v = 0;
        bool any = false;
        for (char c : params) {
            if (c == ';') {
                n.push_back(any ? v : 0);
                v = 0;
                any = false;
            } else if (c >= '0' && c <= '9') {
                v = v * 10 + (c - '0');
                any = true;
            }
        }
        n.push_back(any ? v : 0);
        // A missing or zero parameter takes the default, so a bare H goes to row 1, column 1.
        auto arg = [&](size_t k, int d) { return k < n.size() && n[k] > 0 ? n[k] : d; };
        switch (final_byte) {
            case 'H':
                row_ = std::min(arg(0, 1), rows_) - 1;
                col_ = std::min(arg(1, 1), cols_) - 1;
                break;
            case 'G':
                col_ = std::min(arg(0, 1), cols_) - 1;
                break;
            case 'K':
                // The min makes a pending wrap blank the last column rather than nothing.
                for (int c = std::min(col_, cols_ - 1); c < cols_; ++c) blank(row_, c);
                break;
            case 'X':
                for (int c = col_, k = 0; c < cols_ && k < arg(0, 1); ++c, ++k) blank(row_, c);
                break;
            case 'J':
                for (int c = std::min(col_, cols_ - 1); c < cols_; ++c) blank(row_, c);
                for (int r = row_ + 1; r < rows_; ++r)
                    for (int c = 0; c < cols_; ++c) blank(r, c);
                break;
            default:
                break;
        }
        return j;
    }
};
