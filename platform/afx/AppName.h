#pragma once
// The names under which the application keeps its settings and titles its message boxes.

inline constexpr char kCompanyName[] = "Kobelt";
inline constexpr char kAppTitle[] = "Ostrel合成";
