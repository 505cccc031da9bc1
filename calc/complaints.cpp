/*
 * Checks the texts of the calculator's fields and words a complaint for each one that cannot be
 * used. numberProblem() judges a single text, Collector puts the caption in front and keeps the
 * order of the checks, and the public functions add the range rules. That order matters to the
 * panel, which shows the front complaint beside a side's times. sideFlightTime() runs the
 * computation only when the list comes back empty.
 */
#include "calc/complaints.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "textnum/textnum.h"

namespace tavrel::calc {

namespace {

constexpr std::array<const char*, 3> kDriveCaptions{"БД", "АД", "ППД"};

// True for an empty text too, since all_of over nothing holds.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Spaces, a sign and decimal digits: a whole number, only one that does not fit.
bool decimal(std::string_view text) {
    // For "  -5" this stops at index 2, the sign moves it to 3, and "5" passes as digits. A lone
    // "+" or only spaces leave no digit to look at, so the result is false; so does a trailing
    // space, which is no digit.
    std::size_t i = text.find_first_not_of(' ');
    if (i != std::string_view::npos && (text[i] == '+' || text[i] == '-'))
        ++i;
    return i < text.size() && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                                          [](char c) { return c >= '0' && c <= '9'; });
}

std::string quoted(std::string_view text) {
    return "«" + std::string(text) + "»";
}

// Why a text is not a whole number the calculator can take; nothing when it is one. With
// anySize, a decimal number beyond 32 bits is taken too.
std::optional<std::string> numberProblem(std::string_view text, bool anySize = false) {
    // With anySize a text may pass here that tryStrToInt() refuses, so a caller using it must not
    // dereference the conversion.
    if (tryStrToInt(text) || (anySize && decimal(text)))
        return std::nullopt;
    if (blank(text))
        return "введите целое число";
    // Digits that get this far failed the conversion for their size: "3000000000" is above
    // 2147483647 and is called too large, "-3000000000" too small.
    if (decimal(text)) {
        // The search cannot come back empty, because decimal() has just found a digit.
        const bool negative = text[text.find_first_not_of(' ')] == '-';
        return quoted(text) +
               (negative ? " — слишком маленькое число" : " — слишком большое число");
    }
    return quoted(text) + " — не целое число";
}

class Collector {
  public:
    void add(Input input, int part, std::string_view caption, const std::string& problem) {
        m_complaints.push_back({input, part, std::string(caption) + ": " + problem});
    }

    // A three-part field of whole numbers.
    void wholeNumbers(Input input, std::string_view caption, const Triple& texts,
                      bool anySize = false) {
        for (std::size_t k = 0; k < texts.size(); ++k) {
            if (auto problem = numberProblem(texts[k], anySize))
                add(input, static_cast<int>(k), caption, *problem);
        }
    }

    // Moves the list out, so it is called once, after the last check.
    std::vector<Complaint> take() { return std::move(m_complaints); }

  private:
    std::vector<Complaint> m_complaints;
};

}  // namespace

std::vector<Complaint> sideComplaints(const SideInputs& in) {
    Collector c;
    for (std::size_t k = 0; k < in.flight.drive.size(); ++k) {
        const int part = static_cast<int>(k);
        if (auto problem = numberProblem(in.flight.drive[k])) {
            c.add(Input::driveLevel, part, kDriveCaptions[k], *problem);
        } else if (*tryStrToInt(in.flight.drive[k]) < 0) {
            // The dereference in the condition relies on numberProblem() having found nothing,
            // which without anySize means that the text converts.
            c.add(Input::driveLevel, part, kDriveCaptions[k], "уровень не может быть меньше 0");
        }
    }
    if (auto problem = numberProblem(in.flight.percent)) {
        c.add(Input::speed, 0, "Скорость", *problem);
    } else if (const std::int32_t p = *tryStrToInt(in.flight.percent);
               p < kMinSpeedPercent || p > kMaxSpeedPercent) {
        c.add(Input::speed, 0, "Скорость",
              "введите число от " + std::to_string(kMinSpeedPercent) + " до " +
                  std::to_string(kMaxSpeedPercent));
    }
    // A finish is start + distance, which the linkage writes at full width: only the distance
    // goes into the flight time, and it is the part that must fit.
    c.wholeNumbers(Input::start, "Старт", in.start, true);
    c.wholeNumbers(Input::distance, "Расстояние", in.flight.distance);
    c.wholeNumbers(Input::finish, "Финиш", in.finish, true);
    std::vector<Complaint> complaints = c.take();
    // Appended directly because this message carries no caption, and after the fields so that it
    // comes last.
    if (std::none_of(in.flight.ticked.begin(), in.flight.ticked.end(), [](bool t) { return t; }))
        complaints.push_back({Input::unitTypes, 0, "Отметьте хотя бы один тип кораблей"});
    return complaints;
}

std::vector<Complaint> arrivalComplaints(const Triple& arrival) {
    static constexpr std::string_view kCaption = "Время прилёта";
    static constexpr std::array<const char*, 3> kRanges{"часы — от 0 до 23", "минуты — от 0 до 59",
                                                        "секунды — от 0 до 59"};
    // Runs parallel to kRanges by part: "24" is refused as hours but passes as minutes.
    static constexpr std::array<int, 3> kLargest{23, 59, 59};
    Collector c;
    for (std::size_t k = 0; k < arrival.size(); ++k) {
        const int part = static_cast<int>(k);
        if (auto problem = numberProblem(arrival[k])) {
            c.add(Input::arrival, part, kCaption, *problem);
        } else if (const std::int32_t v = *tryStrToInt(arrival[k]); v < 0 || v > kLargest[k]) {
            c.add(Input::arrival, part, kCaption, kRanges[k]);
        }
    }
    return c.take();
}

FlightOutcome sideFlightTime(const SideInputs& in) {
    FlightOutcome out{kNoTimes, sideComplaints(in)};
    // computeFlightTime() throws on a text it cannot convert, so it must run only after the
    // checks; otherwise the dashes of kNoTimes stay.
    if (out.complaints.empty())
        out.texts = computeFlightTime(in.flight);
    return out;
}

}  // namespace tavrel::calc
