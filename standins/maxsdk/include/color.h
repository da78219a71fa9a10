// The host's colour: three floats, red, green and blue, 1 for full.
#pragma once

class Color {
public:
    float r, g, b;

    Color() : r(0.0f), g(0.0f), b(0.0f) {}
    Color(float R, float G, float B) : r(R), g(G), b(B) {}

    Color operator*(float f) const { return Color(r * f, g * f, b * f); }
    bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
};
