#pragma once

#include <QString>

#include <vector>

// The points tender from nothing to the largest figures its boxes take: the member's points
// (JF, up to 64 bits), JFDXNUM (up to the 308 digits of the largest figure 系统设置's box keeps)
// and the due (up to the money bound). Ticking the tender fills the due or the most the points
// pay; the due typed as points is taken only when the points cover it. The products of the
// points by 100 and of the amount by JFDXNUM pass 64 bits here: none may wrap.
struct PointsEdge
{
    const char *why;
    double points;
    QString jfdxNum;
    double due;
    const char *filled; // the points box once the tender is ticked
    const char *cover; // the "可抵" figure
    bool refused; // "会员积分不足，不能结账！" with the due typed as points
    const char *costJF; // COSTJF handed back otherwise
};

inline std::vector<PointsEdge> PointsEdges()
{
    const QString widest(308, QLatin1Char('9')); // 1e308 as the box keeps it
    return {
        {"no points", 0, "100", 0.01, "0", "0", true, nullptr},
        {"the points pay the due to the point", 100, "100", 1, "1", "1", false, "100"},
        {"one fen past the points", 100, "100", 1.01, "1", "1", true, nullptr},
        {"the money bound at 1000 points a yuan", 100, "1000", 922337203685477.0, "0.1", "0.1", true, nullptr},
        {"points past 64 bits once multiplied pay the money bound", 9e18, "1000", 922337203685477.0, "922337203685477",
            "9000000000000000", false, "922337203685477000"},
        {"points of the 64-bit bound at one point a yuan", 9223372036854775807.0, "1", 922337203685477.0,
            "922337203685477", "9223372036854775807", false, "922337203685477"},
        {"a rate of 20 digits, read as the 64-bit bound", 9e18, "99999999999999999999", 922337203685477.0, "0.97",
            "0.97", true, nullptr},
        {"a rate of 20 digits pays a fen", 9e18, "99999999999999999999", 0.01, "0.01", "0.97", false,
            "92233720368547758"},
        {"the widest rate the box keeps", 100, widest, 922337203685477.0, "0", "0", true, nullptr},
    };
}
