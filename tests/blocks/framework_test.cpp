/*
 * Tests the block framework's parts one by one, with no model around them. It covers the
 * input-count check each node makes, and how wrapper_cast and isWrapper walk public bases and
 * compare class descriptions by mangled name. It also covers the two-double object signal and its
 * marker, how runReporting keeps a thrown text on a SimStruct, and the fixed parameter-mismatch
 * message. thrownText turns a thrown error into its text, so every expectation compares exact
 * strings. cxxabi.h lets one test build class descriptions by hand.
 */
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "error_status.h"
#include "object_signal.h"
#include "sfunction_frame.h"
#include "thrown_text.h"
#include "wrapper_cast.h"
#include "wrappers.h"

namespace {

using qiv::WrapperBase;

// A node expecting `expected` inputs, as every block node checks them.
class CountingNode : public qiv::NodeBase {
 public:
  explicit CountingNode(std::size_t expected) : m_expected(expected) {}
  void process(const std::vector<WrapperBase*>& inputs) override {
    // "Pomtel" is the class name the refusal text carries, matched exactly below.
    checkInputCount(inputs, m_expected, "Pomtel");
    ++m_runs;
  }
  std::size_t m_expected;
  // Counts only the calls that got past the input-count check.
  int m_runs = 0;
};

// A public chain three levels below WDouble, for casts that must climb several bases.
class SpecialDouble : public qiv::WDouble {};
class RareDouble : public SpecialDouble {};
class RarestDouble : public RareDouble {};

// A double whose other wrapper bases are not public.
class Secret : public qiv::WInputVariableVector {};
class Guarded : public WrapperBase {};
// Guarded also derives from WrapperBase, so a SealedDouble holds more than one WrapperBase, and
// only the one under RareDouble is reached publicly.
class SealedDouble : public RareDouble, private Secret, protected Guarded {};

TEST(NodeBase, StartsWithOneEmptyOutputAndRejectsAWrongNumberOfInputs) {
  CountingNode node(1);
  // A new node has exactly one output slot, null until the node fills it.
  EXPECT_EQ(node.outputs, std::vector<WrapperBase*>{nullptr});
  qiv::WDouble value;
  // Too few and too many inputs are refused with the same text.
  for (const std::vector<WrapperBase*>& inputs :
       {std::vector<WrapperBase*>{}, std::vector<WrapperBase*>{&value, &value}}) {
    EXPECT_EQ(thrownText([&] { node.process(inputs); }), "Wrong number of input values [class Pomtel]")
        << inputs.size() << " inputs";
  }
  node.process({&value});
  // One run shows that both refused calls threw before the increment.
  EXPECT_EQ(node.m_runs, 1);
}

TEST(WrapperCast, AcceptsTheClassAndItsDerivedClasses) {
  qiv::WDouble plain;
  SpecialDouble special;
  EXPECT_EQ(qiv::wrapper_cast<qiv::WDouble>(&plain), &plain);
  EXPECT_EQ(qiv::wrapper_cast<qiv::WDouble>(&special), &special);
  EXPECT_EQ(qiv::wrapper_cast<WrapperBase>(&special), &special);
  // Casts never go down: a plain WDouble is not a SpecialDouble.
  EXPECT_FALSE(qiv::isWrapper<SpecialDouble>(&plain));
}

TEST(WrapperCast, FindsAPublicBaseSeveralLevelsUp) {
  RarestDouble rarest;
  EXPECT_EQ(qiv::wrapper_cast<RareDouble>(&rarest), &rarest);
  EXPECT_EQ(qiv::wrapper_cast<qiv::WDouble>(&rarest), &rarest);
  EXPECT_EQ(qiv::wrapper_cast<WrapperBase>(&rarest), &rarest);
  RareDouble rare;
  EXPECT_FALSE(qiv::isWrapper<RarestDouble>(&rare));
  EXPECT_FALSE(qiv::isWrapper<qiv::WInputVariableVector>(&rarest));
}

TEST(WrapperCast, WalksOnlyThePublicBasesOfAClassWithSeveral) {
  SealedDouble sealed;
  qiv::WDouble* asDouble = &sealed;
  // Going through the WDouble pointer picks the public WrapperBase, since a direct conversion from
  // SealedDouble would be ambiguous.
  WrapperBase* p = asDouble;
  EXPECT_EQ(qiv::wrapper_cast<SpecialDouble>(p), asDouble);
  EXPECT_EQ(qiv::wrapper_cast<qiv::WDouble>(p), asDouble);
  EXPECT_EQ(qiv::wrapper_cast<WrapperBase>(p), p);  // public through the doubles
  EXPECT_FALSE(qiv::isWrapper<Secret>(p));
  EXPECT_FALSE(qiv::isWrapper<qiv::WInputVariableVector>(p));  // a public base of a private one
  EXPECT_FALSE(qiv::isWrapper<Guarded>(p));
  // The text names the requested class and the object's dynamic class, not the static type of the
  // pointer.
  EXPECT_EQ(thrownText([&] { qiv::wrapper_cast<Secret>(p); }), std::string("'") + typeid(Secret).name() +
                                                                   "' value expected. Received '" +
                                                                   typeid(SealedDouble).name() + "'");
}

TEST(WrapperCast, ComparesClassesByNameNotByTheirDescription) {
  // Descriptions as another library carries them: the same names, other objects.
  const abi::__class_type_info base(typeid(WrapperBase).name());
  const abi::__si_class_type_info plain(typeid(qiv::WDouble).name(), &base);
  const abi::__si_class_type_info special(typeid(SpecialDouble).name(), &plain);
  EXPECT_TRUE(qiv::isSameOrDerived(special, typeid(SpecialDouble)));
  EXPECT_TRUE(qiv::isSameOrDerived(special, typeid(WrapperBase)));
  EXPECT_TRUE(qiv::isSameOrDerived(typeid(RarestDouble), plain));
  // A base is not the same as or derived from its own derived class.
  EXPECT_FALSE(qiv::isSameOrDerived(plain, typeid(SpecialDouble)));
}

TEST(WrapperCast, RejectsAnotherClassAndNullByMangledNames) {
  EXPECT_EQ(thrownText([] {
              qiv::WDouble value;
              qiv::wrapper_cast<qiv::WInferenceSettings>(&value);
            }),
            "'N3qiv18WInferenceSettingsE' value expected. Received 'N3qiv7WDoubleE'");
  // A null pointer is reported as received '(null)'.
  EXPECT_EQ(thrownText([] { qiv::wrapper_cast<qiv::WDouble>(nullptr); }),
            "'N3qiv7WDoubleE' value expected. Received '(null)'");
}

TEST(ObjectSignal, CarriesTheAddressExactlyWithTheMarker) {
  qiv::WDouble value;
  double signal[2];
  qiv::encodeObjectSignal(&value, signal);
  // The marker goes in the second double, and the first carries the address.
  EXPECT_EQ(signal[1], 314159265355.0);
  // Decoding gives back the same pointer, so the address survives the trip through a double.
  EXPECT_EQ(qiv::decodeObjectSignal(signal), &value);
}

TEST(ObjectSignal, DecodesZeroAndUnrepresentableAddressesToNull) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With a valid marker, zero, NaN, infinities and values too large for a pointer all decode to
  // null instead of throwing.
  for (double address : {0.0, nan, std::numeric_limits<double>::infinity(), 1e30, -1e30}) {
    const double signal[2] = {address, qiv::MagicNumber};
    EXPECT_EQ(qiv::decodeObjectSignal(signal), nullptr) << address;
  }
}

TEST(ObjectSignal, RefusesAnyOtherMarker) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Markers one unit or one step of precision away are refused too, and since address 0.0 would
  // decode to null, the marker is checked first.
  for (double marker : {nan, 0.0, 314159265354.0, std::nextafter(qiv::MagicNumber, 0.0)}) {
    const double signal[2] = {0.0, marker};
    EXPECT_EQ(thrownText([&] { qiv::decodeObjectSignal(signal); }), "Bad magic number.")
        << "marker " << marker;
  }
}

TEST(ErrorStatus, HoldsTheTextAfterTheErrorIsGone) {
  SimStruct S{};
  // A text of over 100 characters needs heap storage of its own.
  qiv::runReporting(&S, [] { throw std::runtime_error(std::string(100, 'x') + " failed"); });
  ASSERT_NE(S.errorStatus, nullptr);
  // New strings reuse freed storage, so a pointer into the gone exception's text would no longer
  // read the x's.
  std::vector<std::string> churn(100, std::string(100, 'y'));  // reuse the freed storage
  EXPECT_EQ(std::string(S.errorStatus), std::string(100, 'x') + " failed");

  SimStruct T{};
  // A throw that is not a standard exception leaves the fixed "Unknown error." text.
  qiv::runReporting(&T, [] { throw 2.5; });
  EXPECT_STREQ(T.errorStatus, "Unknown error.");
  SimStruct U{};
  qiv::runReporting(&U, [] {});
  // A body that does not throw leaves errorStatus null.
  EXPECT_EQ(U.errorStatus, nullptr);
}

TEST(ParameterMismatchMessage, CarriesTheParameterNumberAtIndex46) {
  const std::string tail =
      " does not match the information specified in the S-function Builder dialog. For non-double parameters "
      "you will need to cast them using int8, int16,int32, uint8, uint16, uint32 or boolean.";
  EXPECT_EQ(std::string(qiv::parameterMismatchMessage(2)),
            "The data type and/or complexity of parameter  2" + tail);
  EXPECT_EQ(std::string(qiv::parameterMismatchMessage(1)),
            "The data type and/or complexity of parameter  1" + tail);
  // The prefix "The data type and/or complexity of parameter" is 44 characters, and with the two
  // spaces after it the digit lands at index 46.
  EXPECT_EQ(qiv::parameterMismatchMessage(1)[46], '1');
}

}  // namespace
