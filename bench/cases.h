#pragma once

#include "shop.h"

#include <QString>

#include <functional>

// Registers the cases with Google Benchmark; each reports its median in milliseconds under
// the name it is registered with. The windows they drive live until ReleaseCaseWindows().

// The card lookup and the purchase save, named "LookUpCard<suffix>" and "purchase save<suffix>".
// distant: a counter far from the server, measured in fewer rounds.
void RegisterLookupAndSave(const Shop &shop, const QString &suffix, bool distant = false);
// The bare statements of a lookup, prepared once and run directly: "lookup floor<suffix>".
void RegisterLookupFloor(const Shop &shop, const QString &suffix = {});
// The journal window on all rows: "journal window open<suffix>" (its first rows and its
// footer), "journal first rows<suffix>" (the grid's first page alone) and "journal
// footer<suffix>" (the footer's count and sums alone).
void RegisterJournalWindowParts(const QString &suffix);
// Member search and pick, returns, redemptions, journal numbers, the journal window, exports.
void RegisterShopCases(const Shop &shop, qint64 exportRows, const QString &exportFolder);

// The birthday lists and the member list's "显示全部".
void RegisterMemberViewCases();
// The business statistics of a year and of a month, from the request to the charts drawn.
void RegisterStatsCases();
// Card replacements; they refuse their old numbers from then on, so they run last.
void RegisterCardReplacement(const Shop &shop);

// Imports of 100,000 new members from a CSV file ("member import"); they make the shop
// larger, so they run after every other case.
void RegisterImportCases(const QString &workFolder);

void ReleaseCaseWindows();

// The network round trips of one LookUpCard and one purchase save (5 lines), as the given
// counter (reset, then read) sees them.
struct RoundTrips
{
    int lookup = 0;
    int save = 0;
};
// count is called after each of the two; it returns the round trips since the reset.
RoundTrips CountRoundTrips(const Shop &shop, const std::function<void()> &reset,
                           const std::function<int(const char *what)> &count);
