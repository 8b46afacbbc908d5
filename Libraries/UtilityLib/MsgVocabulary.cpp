/*
 * Keeps four word tables (verbs, nouns, adjectives and adverbs) from which messages are composed
 * by index. StartMsgVocabulary copies the constant word arrays into private vectors, and
 * StopMsgVocabulary empties them and frees their storage. MsgVerbs and the other three are
 * read-only references to those vectors, so readers always see their current contents. Before
 * start and after stop every table is empty, so a reader must check an index against the table's
 * size.
 */
#include "UtilityLib/MsgVocabulary.h"

#include <iterator>

namespace {

// Empty until StartMsgVocabulary runs, and empty again after StopMsgVocabulary.
std::vector<String> Verbs, Nouns, Adjectives, Adverbs;

// The words, in index order. Spelling is part of the interface: composed texts show them as
// they stand here ("Seperate", "Threashold", "Datumn" included).
constexpr const char16_t* VerbWords[] = {
    u"Open", u"Save", u"Import", u"Export", u"Add", u"Delete", u"Insert", u"Set", u"Select",
    u"UnSelect", u"Clear", u"Release", u"Execute", u"Apply", u"Stop", u"Start", u"Extracting",
    u"Analyse", u"StepRepeat", u"Update", u"Rotate", u"Shift", u"MirrorX", u"Continue",
    u"Recognize", u"Duplicate", u"Merge", u"Break", u"Split", u"Convert To", u"UnDo", u"ReDo",
    u"Exit", u"Enter", u"Exist", u"Compress", u"ReName", u"Begin", u"End", u"Measure", u"Remain",
    u"Compressing", u"OverWrite", u"Move", u"Allocate", u"Paint", u"View", u"Sort", u"Reset",
    u"Create", u"Inspect", u"Flip", u"Print", u"ReStore", u"Seperate", u"Restrict", u"Override",
    u"Assign", u"Edit", u"Test", u"Missing", u"Discard", u"Spray", u"Spin", u"Store", u"Find",
    u"Over", u"Hide", u"Optimize", u"Connect", u"Finish", u"Query", u"Need", u"Show", u"Calibrate",
    u"Change", u"Crop", u"Process", u"Check", u"Define", u"Display", u"Get"};

// An entry's index is its position, so inserting a word shifts every later index; "File" is noun
// 0.
constexpr const char16_t* NounWords[] = {
    u"File", u"Vector", u"Image", u"Data", u"Resolution", u"Sequence", u"Angle", u"Value",
    u"Format", u"Width", u"Height", u"Tol.", u"Datumn", u"Name", u"Directory", u"Foreground",
    u"Background", u"Color", u"Layer", u"Polygon Boolean", u"Task", u"Machine", u"Dichotomy",
    u"Threashold", u"Compensation", u"Version", u"Unit", u"Polygon Merge", u"Size", u"Text",
    u"System", u"Memory", u"Path", u"Grouping", u"PassWord", u"Button", u"Result", u"Property",
    u"Difference", u"Space", u"Count", u"Object", u"Alignment", u"Center", u"Date", u"Integer",
    u"Decimal", u"Symbol", u"Polarity", u"Source", u"Target", u"Level", u"Red", u"Green", u"Blue",
    u"Work", u"Orientation", u"Scale", u"Net", u"Test Point", u"Position", u"Shape", u"4-Wire",
    u"Length", u"Segment", u"Radius", u"Diameter", u"Standard", u"Advance", u"Front", u"Back",
    u"State", u"Error", u"Message", u"Warning", u"Information", u"Confirmation", u"Custom",
    u"String", u"Reference", u"Mode", u"Fixture", u"Grid", u"Density", u"Thickness", u"Type",
    u"Nc Tool", u"Probe", u"Slop", u"Project", u"Board", u"Fiducial Mark", u"Corner", u"Distance",
    u"Region", u"Defect", u"Paper", u"Edge", u"Item", u"Music", u"Camera", u"Quality", u"Language",
    u"User", u"Accuracy", u"Cross-Mark", u"Area", u"Spectrum", u"Report"};

constexpr const char16_t* AdjectiveWords[] = {
    u"New", u"Old", u"Selected", u"All", u"Success", u"Fail", u"Same", u"Different", u"Correct",
    u"InCorrect", u"Theory", u"Ready", u"Current", u"Not", u"Supported", u"Local", u"World",
    u"Positive", u"Negative", u"No more", u"Max.", u"Min.", u"Enough", u"Default", u"Related",
    u"Invalid", u"Other", u"Big", u"Small", u"Proper", u"Near", u"Valid", u"Empty", u"Radiate",
    u"Random", u"Prior", u"Next", u"Multiple", u"Single", u"Vertical", u"Horizontal"};

// "Or" is adverb 9 here, and reordering the array changes the word each index shows.
constexpr const char16_t* AdverbWords[] = {
    u"Please", u"Again", u"After", u"Before", u"Auto", u"Manual", u"InSide", u"OutSide", u"May",
    u"Or", u"Has", u"Will", u"Only", u"To", u"No", u"Already", u"Too", u"by", u"very",
    u"Thoroughly", u"At Least"};

// Adding or removing a word without changing the matching count, such as MsgVerbCount, stops the
// build.
static_assert(std::size(VerbWords) == MsgVerbCount);
static_assert(std::size(NounWords) == MsgNounCount);
static_assert(std::size(AdjectiveWords) == MsgAdjectiveCount);
static_assert(std::size(AdverbWords) == MsgAdverbCount);

template <size_t N>
void Fill(std::vector<String>& Table, const char16_t* const (&Words)[N]) {
  // assign replaces the whole contents, so calling StartMsgVocabulary twice does not duplicate
  // words.
  Table.assign(std::begin(Words), std::end(Words));
}

// Swapping with an empty vector also frees the capacity, which clear would keep.
void Release(std::vector<String>& Table) { std::vector<String>().swap(Table); }

}  // namespace

// These are references, not copies: each is bound once to its vector and shows whatever Start or
// Stop last left there.
const std::vector<String>& MsgVerbs = Verbs;
const std::vector<String>& MsgNouns = Nouns;
const std::vector<String>& MsgAdjectives = Adjectives;
const std::vector<String>& MsgAdverbs = Adverbs;

void StartMsgVocabulary() {
  Fill(Verbs, VerbWords);
  Fill(Nouns, NounWords);
  Fill(Adjectives, AdjectiveWords);
  Fill(Adverbs, AdverbWords);
}

void StopMsgVocabulary() {
  Release(Verbs);
  Release(Nouns);
  Release(Adjectives);
  Release(Adverbs);
}
