#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Interrupted updates at random, in virtual time: per seed, a sequence of runs of the program on
// one to three simulated ECUs that keep their journals in one folder, each run ended at a random
// point by a random fault and answered by a random (but truthful) operator, until every ECU ends
// "Finished OK" or the sequence ends. After every run the rules of the journal are checked:
//   a. no ECU holds another's records (VIN and hardware serial among them);
//   b. an ECU that ends "Finished OK" holds every record it had before its first run, but for the
//      designed repairs and the history entries;
//   c. an ECU a run left without its data has a journal that holds it and that a later run uses;
//   d. every journal the program names as the one to finish from is one --resume accepts;
//   e. the recovery steps are given exactly when the run left the ECU changed;
//   f. the next run, as the program would make it (--yes, run as a dry run), writes back a
//      journal only into an ECU that lacks its data and only one that holds that data; and for
//      such an ECU it either does so or stops, naming a journal that holds it: never programs
//      with the records read.
// The world is a workshop's: the station's clock moves (other days, across midnight, backwards,
// ahead, other time zones), other tools change an ECU between runs (a record edited, a history
// entry of another PC whose clock may be ahead), ECUs have no VIN or an empty history, and the
// power may go in the middle of a storage call (before or after any of its flushes). The narrow
// world (`wide` false) is the campaign as it was before: a clock that stands, ECUs that never
// change, cuts only between storage calls; its seeds replay the faults it found.
struct CampaignOutcome {
    bool ok = true;
    std::string failure;             // the rule broken and how
    std::vector<std::string> steps;  // one line per run: ECU, operator, fault, end
    int runs = 0;
    std::map<std::string, int> faults;  // runs per fault
    std::map<std::string, int> world;   // runs per clock, and changes per kind
    int finishedEcus = 0, ecus = 0;
};

// One seed's sequence; the same seed gives the same runs.
CampaignOutcome RunCampaign(uint64_t seed, bool wide = true);
