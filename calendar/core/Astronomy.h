#pragma once
// The two moments the working calendar needs from the sky, by the standard
// formulas of Meeus, "Astronomical Algorithms" (2nd ed.): the sun's apparent
// longitude (chapter 25, with the abridged VSOP87 series of the earth) for
// the solar terms, and the true new moons (chapter 49). Moments are Julian
// days; "TT" ones are in terrestrial time, the others in universal time.
#include "calendar/core/CivilDate.h"

namespace qs::calendar {

// The sun's apparent geocentric longitude in degrees, [0, 360).
double ApparentSolarLongitude(double julianDayTT);

// ΔT = TT − UT in seconds for a (fractional) year, by the polynomials of
// Espenak and Meeus; past 2150 their long-term parabola.
double DeltaTSeconds(double year);

// The moment (UT) in the given year when the sun's apparent longitude reaches
// the given multiple of 15° (0° the March equinox, 15° 清明, …).
double SolarTermMoment(int year, int longitudeDegrees);

// The true new moon numbered k (0 the one of 6 January 2000; negative before), in TT.
double NewMoonTT(int k);

// The new moon (UT) nearest the given moment (UT).
double NewMoonNear(double julianDayUT);

// The date in China (UTC+8) at a moment (UT).
Date ChinaDateAt(double julianDayUT);

// The Julian day at 00:00 UT of a date.
double JulianDayAtMidnight(Date date);

} // namespace qs::calendar
