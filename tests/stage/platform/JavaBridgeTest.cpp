/*
 * Checks the JNI bridge in two settings: with a real JVM started inside the test process, and with
 * none at all. For the first, a small Java class is compiled at run time, and its static fields
 * show which calls arrived and with what value. On the native side, the reports sent to
 * ServiceObserver show what the bridge announced. The fixture hands the shared JVM to the bridge
 * before each test and takes it away afterwards, as the bridge keeps its state between tests.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/system/JavaBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/platform/system/Observer.h"

namespace fs = std::filesystem;
using stage::JavaBridge;
using stage::JniMethodInfo;

namespace {

const char* const kProbeClass = "org/tavrel/test/BridgeProbe";

struct Bridged {
    std::string method;
    std::string arg;
};

// Collects "bridge" events for as long as it lives and ignores others. The observer holds a
// pointer to this object, so the destructor must take it out again, and a test needs only one at a
// time.
class BridgeReports {
public:
    BridgeReports() {
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            if (event != "bridge") return;
            // A failed ASSERT returns from the lambda, so the two fields are not indexed when they
            // are not there.
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_EQ(fields[0].first, "method");
            EXPECT_EQ(fields[1].first, "arg");
            seen.push_back({fields[0].second.asString(), fields[1].second.asString()});
        });
    }
    ~BridgeReports() { stage::ServiceObserver::set(nullptr); }
    std::vector<Bridged> seen;
};

// A sanitized process cannot host the JVM (its runtime and the sanitizers' claim the same
// signals and address ranges): the tests that need one are built in the plain build only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
const char* const kProbeSource = R"(package org.tavrel.test;
public class BridgeProbe {
    public static int activityCalls = 0;
    public static int answers = 0;
    public static boolean lastAnswer = false;
    private static final BridgeProbe activity = new BridgeProbe();
    public static Object rtnActivity() { activityCalls++; return activity; }
    public static Object failing() { throw new IllegalStateException("no activity"); }
    public void isUserAgreeYszc(boolean agree) { answers++; lastAnswer = agree; }
    public void rejecting(boolean agree) { throw new IllegalArgumentException("no"); }
}
)";

// One JVM for the whole test binary (a process can hold only one; it runs threads of its own), with the probe class
// compiled into a temp dir on its class path. Null (with the reason) when it cannot be had.
JavaVM* testVM(std::string* why) {
    static JavaVM* vm = nullptr;
    static std::string failure;
    static bool tried = false;
    // The attempt is made once. Later calls get the same JVM, or the same reason for having none,
    // without running javac again.
    if (!tried) {
        tried = true;
        char tmpl[] = "/tmp/stage-jni-XXXXXX";
        if (!mkdtemp(tmpl)) {
            failure = "no temp dir";
        } else {
            // Static so that the exit handler, a lambda without captures, can reach it. It is
            // constructed before the handler is registered, so it is still alive when the handler
            // runs.
            static std::string dir;
            dir = tmpl;
            std::atexit([] {
                std::error_code ec;
                fs::remove_all(dir, ec);
            });
            fs::create_directories(dir + "/src");
            std::ofstream(dir + "/src/BridgeProbe.java") << kProbeSource;
            std::string cmd = "javac -d '" + dir + "/classes' '" + dir + "/src/BridgeProbe.java' 2>&1";
            if (std::system(cmd.c_str()) != 0) {
                failure = "javac failed";
            } else {
                // The options hold raw pointers into cp and xrs, so both strings must stay alive
                // and unchanged until JNI_CreateJavaVM has returned.
                std::string cp = "-Djava.class.path=" + dir + "/classes";
                JavaVMOption options[2];
                options[0].optionString = cp.data();
                std::string xrs = "-Xrs";  // leave the process's signal handling alone
                options[1].optionString = xrs.data();
                JavaVMInitArgs args{};
                args.version = JNI_VERSION_1_8;
                args.nOptions = 2;
                args.options = options;
                // An option that the JVM does not know makes its creation fail instead of being
                // passed over.
                args.ignoreUnrecognized = JNI_FALSE;
                JNIEnv* env = nullptr;
                if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
                    // Null is the sign of failure for callers, whatever the failed call may have
                    // left in the pointer.
                    vm = nullptr;
                    failure = "JNI_CreateJavaVM failed";
                }
            }
        }
    }
    if (why) *why = failure;
    return vm;
}

class JavaBridgeJvmThreaded : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        std::string why;
        vm_ = testVM(&why);
        ASSERT_NE(vm_, nullptr) << why;
        // The VM must be set first, since getEnv() is expected to find the environment of this
        // thread through it.
        JavaBridge::setJavaVM(vm_);
        env_ = JavaBridge::getEnv();
        ASSERT_NE(env_, nullptr);
    }
    void TearDown() override {
        JavaBridge::setJavaVM(nullptr);
        JavaBridge::setEnv(nullptr);
    }
    // Reads the field through JNI directly and not through the bridge, so the check does not
    // depend on the code under test and adds no report. The local reference is deleted because
    // this thread does not return to Java, which would otherwise release it.
    int staticInt(const char* field) {
        jclass cls = env_->FindClass(kProbeClass);
        jint v = env_->GetStaticIntField(cls, env_->GetStaticFieldID(cls, field, "I"));
        env_->DeleteLocalRef(cls);
        return v;
    }
    bool lastAnswer() {
        jclass cls = env_->FindClass(kProbeClass);
        jboolean v = env_->GetStaticBooleanField(cls, env_->GetStaticFieldID(cls, "lastAnswer", "Z"));
        env_->DeleteLocalRef(cls);
        return v == JNI_TRUE;
    }
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
};

TEST_F(JavaBridgeJvmThreaded, ConsentAnswerReachesTheActivityWithItsValue) {
    BridgeReports reports;
    // The counters are static and the JVM is shared by all tests, so only the difference from an
    // earlier reading means anything.
    const int callsBefore = staticInt("activityCalls");
    const int answersBefore = staticInt("answers");

    jobject activity = JavaBridge::callStaticObjectMethod(kProbeClass, "rtnActivity", "()Ljava/lang/Object;");
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(staticInt("activityCalls"), callsBefore + 1);

    // The true comes first because false is also the initial value of lastAnswer; a single false
    // would not show that the value had been passed on.
    EXPECT_TRUE(JavaBridge::callVoidMethodBool(activity, kProbeClass, "isUserAgreeYszc", "(Z)V", true));
    EXPECT_TRUE(lastAnswer());
    // The class may also be named with dots instead of slashes.
    EXPECT_TRUE(
        JavaBridge::callVoidMethodBool(activity, "org.tavrel.test.BridgeProbe", "isUserAgreeYszc", "(Z)V", false));
    EXPECT_FALSE(lastAnswer());
    EXPECT_EQ(staticInt("answers"), answersBefore + 2);
    JavaBridge::deleteLocalRef(activity);

    ASSERT_EQ(reports.seen.size(), 3u);
    EXPECT_EQ(reports.seen[0].method, "rtnActivity");
    EXPECT_EQ(reports.seen[0].arg, "");
    EXPECT_EQ(reports.seen[1].method, "isUserAgreeYszc");
    EXPECT_EQ(reports.seen[1].arg, "true");
    EXPECT_EQ(reports.seen[2].arg, "false");
}

TEST_F(JavaBridgeJvmThreaded, LookUpsFindMethodsAndFailQuietly) {
    JniMethodInfo info;
    ASSERT_TRUE(JavaBridge::getStaticMethodInfo(info, kProbeClass, "rtnActivity", "()Ljava/lang/Object;"));
    EXPECT_EQ(info.env, env_);
    EXPECT_NE(info.classID, nullptr);
    EXPECT_NE(info.methodID, nullptr);
    // A successful look-up gives the caller a local reference to the class, and the caller has to
    // delete it.
    env_->DeleteLocalRef(info.classID);
    ASSERT_TRUE(JavaBridge::getMethodInfo(info, kProbeClass, "isUserAgreeYszc", "(Z)V"));
    env_->DeleteLocalRef(info.classID);

    struct Case {
        const char* cls;
        const char* name;
        const char* sig;
        bool isStatic;
    };
    // JNI matches a method by name, signature and whether it is static, so a row that changes just
    // one of these must already miss.
    const Case misses[] = {
        {"org/tavrel/test/NoSuchClass", "rtnActivity", "()Ljava/lang/Object;", true},
        {kProbeClass, "noSuchMethod", "()Ljava/lang/Object;", true},
        {kProbeClass, "rtnActivity", "()V", true},                    // wrong signature
        {kProbeClass, "isUserAgreeYszc", "(Z)V", true},               // an instance method asked as static
        {kProbeClass, "rtnActivity", "()Ljava/lang/Object;", false},  // and the other way round
        {"", "rtnActivity", "()Ljava/lang/Object;", true},
        {nullptr, "rtnActivity", "()Ljava/lang/Object;", true},
    };
    for (const Case& c : misses) {
        SCOPED_TRACE(::testing::Message() << (c.cls ? c.cls : "(null)") << " " << c.name << " " << c.sig);
        JniMethodInfo miss;
        bool found = c.isStatic ? JavaBridge::getStaticMethodInfo(miss, c.cls, c.name, c.sig)
                                : JavaBridge::getMethodInfo(miss, c.cls, c.name, c.sig);
        EXPECT_FALSE(found);
        EXPECT_EQ(miss.classID, nullptr);
        // A failed FindClass or method look-up leaves a Java exception pending, and most JNI calls
        // are not allowed in that state. The bridge must therefore have cleared it before
        // returning.
        EXPECT_FALSE(env_->ExceptionCheck());
    }
    EXPECT_EQ(JavaBridge::callStaticObjectMethod("org/tavrel/test/NoSuchClass", "rtnActivity", "()Ljava/lang/Object;"),
              nullptr);
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(JavaBridgeJvmThreaded, JavaExceptionsAndWrongObjectsAreQuietFailures) {
    const int answersBefore = staticInt("answers");
    EXPECT_EQ(JavaBridge::callStaticObjectMethod(kProbeClass, "failing", "()Ljava/lang/Object;"), nullptr);
    EXPECT_FALSE(env_->ExceptionCheck());

    jobject activity = JavaBridge::callStaticObjectMethod(kProbeClass, "rtnActivity", "()Ljava/lang/Object;");
    ASSERT_NE(activity, nullptr);
    // This method exists and is called, but it throws, so false also covers a call that began and
    // did not finish normally.
    EXPECT_FALSE(JavaBridge::callVoidMethodBool(activity, kProbeClass, "rejecting", "(Z)V", true));
    EXPECT_FALSE(env_->ExceptionCheck());
    EXPECT_FALSE(JavaBridge::callVoidMethodBool(nullptr, kProbeClass, "isUserAgreeYszc", "(Z)V", true));
    // An object of another class is not called.
    jstring other = env_->NewStringUTF("not an activity");
    // The string is a valid object, but using a method ID from another class on it is undefined in
    // JNI, so the class has to be compared before the call.
    EXPECT_FALSE(JavaBridge::callVoidMethodBool(other, kProbeClass, "isUserAgreeYszc", "(Z)V", true));
    EXPECT_EQ(staticInt("answers"), answersBefore);
    env_->DeleteLocalRef(other);
    JavaBridge::deleteLocalRef(activity);
}

TEST_F(JavaBridgeJvmThreaded, EnvironmentFromTheEntryServesWithoutAVM) {
    // Leaves the bridge with only an environment pointer. Such a pointer is valid just on the
    // thread it belongs to, here the one running the test.
    JavaBridge::setJavaVM(nullptr);
    JavaBridge::setEnv(env_);
    EXPECT_EQ(JavaBridge::getEnv(), env_);
    jobject activity = JavaBridge::callStaticObjectMethod(kProbeClass, "rtnActivity", "()Ljava/lang/Object;");
    ASSERT_NE(activity, nullptr);
    EXPECT_TRUE(JavaBridge::callVoidMethodBool(activity, kProbeClass, "isUserAgreeYszc", "(Z)V", true));
    EXPECT_TRUE(lastAnswer());
    JavaBridge::deleteLocalRef(activity);
}

#endif  // a JVM can be hosted

// Desktop and headless hosts have no JVM at all.
TEST(JavaBridgeNoJvm, LookUpsFailAndCallsAreOnlyReported) {
    testsupport::TestEngine engine_;
    JavaBridge::setJavaVM(nullptr);
    JavaBridge::setEnv(nullptr);
    BridgeReports reports;
    EXPECT_EQ(JavaBridge::getEnv(), nullptr);
    JniMethodInfo info;
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo(info, kProbeClass, "rtnActivity", "()Ljava/lang/Object;"));
    EXPECT_FALSE(JavaBridge::getMethodInfo(info, kProbeClass, "isUserAgreeYszc", "(Z)V"));
    EXPECT_EQ(info.env, nullptr);
    jobject activity = JavaBridge::callStaticObjectMethod(kProbeClass, "rtnActivity", "()Ljava/lang/Object;");
    EXPECT_EQ(activity, nullptr);
    // The activity is null here, yet the call is still reported with its argument before it fails.
    EXPECT_FALSE(JavaBridge::callVoidMethodBool(activity, kProbeClass, "isUserAgreeYszc", "(Z)V", true));
    EXPECT_FALSE(JavaBridge::callVoidMethodBool(activity, kProbeClass, "isUserAgreeYszc", "(Z)V", false));
    JavaBridge::deleteLocalRef(activity);
    // Without an environment there can be nothing to clear, so the answer is false.
    EXPECT_FALSE(JavaBridge::clearException(nullptr));

    // One report from the object call and two from the bool calls; the two look-ups above add
    // none.
    ASSERT_EQ(reports.seen.size(), 3u);
    EXPECT_EQ(reports.seen[0].method, "rtnActivity");
    EXPECT_EQ(reports.seen[1].method, "isUserAgreeYszc");
    EXPECT_EQ(reports.seen[1].arg, "true");
    EXPECT_EQ(reports.seen[2].arg, "false");
}

}  // namespace
