/*
 * Checks the name and reason text that each KException factory builds, and when the throw forms
 * raise. The first test builds each exception without throwing it and compares nameText and
 * reasonText with exact strings, so any change to a message format in the exception classes shows
 * up here. The second test covers the throwExceptionWith forms, which take a result flag and raise
 * only when it is false. It also checks that a raised exception is caught under its own type, and
 * that raise() called through an NSException reference keeps the derived type.
 */
#include <gtest/gtest.h>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"

namespace {
// A minimal NSObject subclass declared with K_CLASS, so that its own class name appears in the
// bracketed part of the reason texts.
class KAFConfigStandIn : public NSObject {
    K_CLASS(KAFConfigStandIn, NSObject)

protected:
    KAFConfigStandIn() = default;
};
K_DEFINE_CLASS(KAFConfigStandIn)
}  // namespace

TEST(KException, NamesAndReasonTexts) {
    auto config = make<KAFConfigStandIn>();
    auto invalid = KInvalidArgumentException::exceptionWithArgumentName("keyPath", ns("a.b"), config.get(),
                                                                        "objectForKeyPath:", nullptr);
    EXPECT_EQ(invalid.nameText(), "KInvalidArgumentException");
    EXPECT_EQ(invalid.reasonText(), "The argument keyPath, to [KAFConfigStandIn-objectForKeyPath:] is invalid (a.b given)");

    // Passing a class object as the target gives the same bracketed form as an instance of that
    // class, and a nil value prints as (null).
    auto forClass = KInvalidArgumentException::exceptionWithArgumentName(
        "value.class", nullptr, KAFConfigStandIn::classObject().get(), "converterForType:", nullptr);
    EXPECT_EQ(forClass.reasonText(),
              "The argument value.class, to [KAFConfigStandIn-converterForType:] is invalid ((null) given)");

    // Without a target object, the function name is printed followed by () in place of the
    // bracketed class-and-method form.
    auto inFunction = KInvalidArgumentException::exceptionWithArgumentName("earlierDate & laterDate", ns(3),
                                                                           "KRelativeDifference", nullptr);
    EXPECT_EQ(inFunction.reasonText(), "The argument earlierDate & laterDate, to KRelativeDifference() is invalid (3 given)");
    // A value from outside, however large or deep, is described within the bound of a log line's description.
    Id deep = ns(std::string(1 << 20, 'x'));
    // The value nests ten one-element arrays around a string of 1 << 20 = 1048576 characters. The
    // reason text must still fit within NSLogDescriptionMaximumLength plus 100 characters for the
    // fixed wording, and the description is cut short with an ellipsis.
    for (int i = 0; i < 10; ++i) deep = nsarray({deep});
    auto forDeep = KInvalidArgumentException::exceptionWithArgumentName("value", deep, "KConvert", nullptr);
    EXPECT_LE(forDeep.reasonText().size(), NSLogDescriptionMaximumLength + 100);
    EXPECT_TRUE(forDeep.reasonText().ends_with("... given)"));

    auto error = NSError::errorWithDomain(ns("KTestDomain"), 42, NSError::userInfoWithDescription(ns("It broke")));
    auto fromError = KErrorException::exceptionWithError(error, nullptr);
    EXPECT_EQ(fromError.nameText(), "KErrorException");
    // The reason built from an NSError puts the code in braces, the domain in angle brackets and
    // the description from userInfo in quotes.
    EXPECT_EQ(fromError.reasonText(), "{42},<KTestDomain>, \"It broke\"");

    auto abstract = KAbstractMethodException::exceptionWithMethod("start", NSObject::classObject(), config.get(), nullptr);
    EXPECT_EQ(abstract.nameText(), "KAbstractMethodException");
    // The bracketed class comes from the class argument (NSObject), while the trailing class name
    // comes from the object passed, so the two can differ.
    EXPECT_EQ(abstract.reasonText(), "Please override [NSObject-start] in KAFConfigStandIn");

    auto unsupported = KUnsupportedMethodException::exceptionWithTarget(ns("target").get(), "addSubview:", nullptr);
    EXPECT_EQ(unsupported.nameText(), "KUnsupportedMethodException");
    EXPECT_EQ(unsupported.reasonText(), "addSubview: is unsupported on target");

    EXPECT_EQ(KLogicException::exceptionWithReason(ns("Cannot stop if animation is not running"), nullptr).nameText(),
              "KLogicException");
    EXPECT_EQ(KException::exceptionWithReason(ns("free"), nullptr).nameText(), "KException");
}

TEST(KException, ThrowFormsRaiseOnlyWhenTheResultIsNo) {
    auto error = NSError::errorWithDomain(ns("D"), 1, nullptr);
    // The Boolean is the result under check: true means success, so nothing is raised.
    EXPECT_NO_THROW(KErrorException::throwExceptionWithError(error, nullptr, true));
    EXPECT_THROW(KErrorException::throwExceptionWithError(error, nullptr, false), KErrorException);
    EXPECT_NO_THROW(KInvalidArgumentException::throwExceptionWithArgumentName("x", nullptr, "f", nullptr, true));
    // Raised exceptions are caught as their own type and as the platform's exception.
    try {
        KInvalidArgumentException::throwExceptionWithArgumentName("x", nullptr, "f", nullptr, false);
        FAIL();
    } catch (const KException& e) {
        EXPECT_EQ(e.nameText(), "KInvalidArgumentException");
        EXPECT_EQ(e.userInfo(), nullptr);
    }
    // raise() keeps the most derived type.
    const NSException& base = KLogicException::exceptionWithReason(ns("r"), nullptr);
    // base binds a const NSException reference to a temporary KLogicException. raise() must throw
    // the dynamic type rather than a sliced NSException.
    EXPECT_THROW(base.raise(), KLogicException);
}
