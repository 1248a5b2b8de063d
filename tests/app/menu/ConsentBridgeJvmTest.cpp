// The consent answer reaching a real Java host activity: an AppActivity compiled for the test
// run, loaded into a JVM in this process, with "rtnActivity" and "isUserAgreeYszc(boolean)".
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/menu/ConsentTestSupport.h"
#include "app/shell/HostActivity.h"
#include "stage/platform/system/JavaBridge.h"

namespace consenttest {
namespace {

// A sanitized process cannot host the JVM (its runtime and the sanitizers' claim the same
// signals and address ranges): the tests that need one are built in the plain build only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

constexpr const char* kActivityClass = "org/tavrel/consent/AppActivity";
constexpr const char* kActivitySource = R"(package org.tavrel.consent;
public class AppActivity {
    public static String answers = "";
    private static final AppActivity running = new AppActivity();
    public static Object rtnActivity() { return running; }
    public void isUserAgreeYszc(boolean agree) { answers += agree ? "T" : "F"; }
    public static boolean shareFile(String path) {
        if (path.endsWith(".bad")) throw new IllegalStateException("no share sheet");
        answers += "share:" + path + ";";
        return !path.isEmpty();
    }
}
)";

// One JVM for the test binary, with the activity compiled onto its class path; null and the
// reason when it cannot be had.
JavaVM* activityVM(std::string& why) {
    // These statics keep the outcome for the whole process, because JNI allows one JVM per
    // process. Since tried is set before the work starts, a failed attempt is not repeated: later
    // callers get the same null and the same reason.
    static JavaVM* vm = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // Static so that the captureless exit handler can still use it. The handler is registered
        // after dir is constructed, so it runs before dir is destroyed. Names are appended without
        // a separator, which relies on dir ending in a slash.
        static std::string dir = shelltest::makeTempDir("tavrel-activity");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        std::filesystem::create_directories(dir + "src");
        std::ofstream(dir + "src/AppActivity.java") << kActivitySource;
        const std::string cmd =
            "javac -d '" + dir + "classes' '" + dir + "src/AppActivity.java' >'" + dir + "javac.txt' 2>&1";
        if (dir.empty() || std::system(cmd.c_str()) != 0) {
            failure = "javac failed";
        } else {
            // The options hold plain char pointers into cp and xrs, so both strings must outlive
            // the JNI_CreateJavaVM call. The -Xrs option makes the JVM leave signals such as
            // SIGINT and SIGTERM to the test process.
            std::string cp = "-Djava.class.path=" + dir + "classes";
            std::string xrs = "-Xrs";
            JavaVMOption options[2];
            options[0].optionString = cp.data();
            options[1].optionString = xrs.data();
            JavaVMInitArgs args{};
            args.version = JNI_VERSION_1_8;
            args.nOptions = 2;
            args.options = options;
            JNIEnv* env = nullptr;
            if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
                // Callers test only the pointer, so a failed creation has to leave it null.
                vm = nullptr;
                failure = "JNI_CreateJavaVM failed";
            }
        }
    }
    why = failure;
    return vm;
}

class ConsentBridgeJvmTest : public ConsentTest {
protected:
    void SetUp() override {
        ConsentTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        JavaVM* vm = activityVM(why);
        ASSERT_NE(vm, nullptr) << why;
        stage::JavaBridge::setJavaVM(vm);
        stage::AppConfig::instance().set("activity_class", kActivityClass);
        setAnswers("");
    }
    void TearDown() override {
        stage::JavaBridge::setJavaVM(nullptr);
        ConsentTest::TearDown();
    }
    static jclass activity(JNIEnv* env) { return env->FindClass(kActivityClass); }
    static std::string answers() {
        JNIEnv* env = stage::JavaBridge::getEnv();
        jclass cls = activity(env);
        auto* s = static_cast<jstring>(
            env->GetStaticObjectField(cls, env->GetStaticFieldID(cls, "answers", "Ljava/lang/String;")));
        const char* chars = env->GetStringUTFChars(s, nullptr);
        std::string out = chars;
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(cls);
        return out;
    }
    static void setAnswers(const std::string& value) {
        JNIEnv* env = stage::JavaBridge::getEnv();
        jclass cls = activity(env);
        jstring s = env->NewStringUTF(value.c_str());
        env->SetStaticObjectField(cls, env->GetStaticFieldID(cls, "answers", "Ljava/lang/String;"), s);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(cls);
    }
};

TEST_F(ConsentBridgeJvmTest, TheActivityHearsTrueAfterThePadAndFalseAfterBasicMode) {
    server.serve("2");
    MenuSence* menu = open<MenuSence>();
    ASSERT_NE(menu, nullptr);
    tap(flowOf(menu).ageDialogs().age14OrMoreButton());
    tap(flowOf(menu).consentDialogs().firstOkButton());
    settle();
    ASSERT_EQ(screenOf(flowOf(menu)), "Pad");
    // Agreeing in the dialog is not reported yet. The activity hears the answer only once the code
    // has been typed on the pad.
    EXPECT_EQ(answers(), "");
    typeCode(menu, "381546");
    EXPECT_EQ(answers(), "T");
    wait(1.6);

    // Later the user goes to basic mode from the privacy shortcut.
    flowOf(menu).showFirstStartYszcAndYhxy();
    tap(flowOf(menu).consentDialogs().firstCancelButton());
    tap(flowOf(menu).consentDialogs().secondBaseModeButton());
    // The earlier T is still there, so exactly one more call was made, with false.
    EXPECT_EQ(answers(), "TF");
    EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
    EXPECT_TRUE(GameSetting::get(GameSetting::isBaseMode));
}

TEST_F(ConsentBridgeJvmTest, WithoutTheActivityClassTheAnswerIsStillStored) {
    for (const char* missing : {"org/tavrel/consent/NoSuchActivity", ""}) {
        SCOPED_TRACE(missing);
        stage::AppConfig::instance().set("activity_class", missing);
        GameSetting::set(GameSetting::appUseTimeNew, 3);
        GameSetting::set(GameSetting::isUserAgreeYszc, false);
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
        MenuSence* menu = open<MenuSence>();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
        EXPECT_EQ(screenOf(flowOf(menu)), "Menu");
        EXPECT_FALSE(stage::JavaBridge::getEnv()->ExceptionCheck());
    }
    EXPECT_EQ(answers(), "");
}

// An exported picture handed to the activity to share: the path arrives as Java text (also when
// it is not ASCII), the answer comes back; a missing class or a method that throws is a refusal
// with no exception left pending.
TEST_F(ConsentBridgeJvmTest, TheActivityIsHandedAFileToShare) {
    const std::string path = "/data/user/0/com.quen.tavrel/files/exports/横幅-1.webp";
    EXPECT_TRUE(HostActivity::shareFile(path));
    EXPECT_EQ(answers(), "share:" + path + ";");
    EXPECT_FALSE(HostActivity::shareFile(""));
    EXPECT_FALSE(HostActivity::shareFile("/x/y.bad"));
    EXPECT_FALSE(stage::JavaBridge::getEnv()->ExceptionCheck());
    stage::AppConfig::instance().set("activity_class", "org/tavrel/consent/NoSuchActivity");
    EXPECT_FALSE(HostActivity::shareFile(path));
    EXPECT_FALSE(stage::JavaBridge::getEnv()->ExceptionCheck());
    EXPECT_EQ(answers(), "share:" + path + ";share:;");
}

#endif  // a JVM can be hosted

}  // namespace
}  // namespace consenttest
