/*
 * Builds a small class family once for the suite, then checks name lookup, superclass walks,
 * refused names, instance identity and calls on class objects. Setup registers a superclass before
 * its subclasses and derives one more class at run time from a registered one. The tests share the
 * resulting static handles and add no further class, so they can run in any order.
 */
#include "platform/runtime/ObjCRuntime.h"

#include <gtest/gtest.h>

namespace {

class Animal : public NSObject {
    QV_OBJECT_NAMED(Animal, "TestAnimal", NSObject)
};
class Dog : public Animal {
    QV_OBJECT_NAMED(Dog, "TestDog", Animal)
};
class AbstractShape : public NSObject {
    QV_OBJECT_NAMED(AbstractShape, "TestShape", NSObject)
public:
    virtual double area() const = 0;
};

// Virtual functions here act as class methods: they dispatch on the class object, with no instance
// involved.
struct AnimalClass : ObjCClass {
    virtual std::string sound() const { return "..."; }
};
struct DogClass : AnimalClass {
    std::string sound() const override { return "woof"; }
};

class ClassRegistry : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto& rt = ObjCRuntime::shared();
        s_animal = rt.registerClass<Animal, AnimalClass>({ "Walking" });
        s_dog = rt.registerClass<Dog, DogClass>();
        // A class made at run time over the same C++ type keeps its own identity when allocated by name.
        s_puppy = rt.allocateSubclass<DogClass>(s_dog, "TestPuppy");
        // An abstract type can be registered too; only creating an instance of it answers null.
        s_shape = rt.registerClass<AbstractShape>();
    }
    static inline Class s_animal, s_dog, s_puppy, s_shape;
};

TEST_F(ClassRegistry, LooksUpClassesByNameAndWalksSuperclasses)
{
    EXPECT_EQ(NSClassFromString("TestDog"), s_dog);
    EXPECT_EQ(NSClassFromString("NoSuchClass"), nullptr);
    EXPECT_EQ(NSStringFromClass(s_puppy), "TestPuppy");
    EXPECT_EQ(class_getSuperclass(s_puppy), s_dog);
    EXPECT_TRUE(s_puppy->isSubclassOfClass(s_animal));
    EXPECT_FALSE(s_animal->isSubclassOfClass(s_dog));
    // The protocol was given to TestAnimal alone, so the answer comes from walking TestPuppy,
    // TestDog, TestAnimal.
    EXPECT_TRUE(s_puppy->conformsToProtocol("Walking"));
    EXPECT_FALSE(s_shape->conformsToProtocol("Walking"));
}

TEST_F(ClassRegistry, RefusesTakenAndEmptyNames)
{
    // Setup already took this class's name, so the second registration answers null.
    EXPECT_EQ(ObjCRuntime::shared().registerClass<Animal>(), nullptr);
    EXPECT_EQ(ObjCRuntime::shared().allocateSubclass(s_animal, ""), nullptr);
}

TEST_F(ClassRegistry, InstancesKnowTheClassTheyWereAllocatedAs)
{
    auto puppy = s_puppy->createInstance();
    ASSERT_TRUE(puppy);
    EXPECT_EQ(puppy->getClass(), s_puppy);
    EXPECT_TRUE(puppy->isKindOfClass(s_dog));
    EXPECT_FALSE(puppy->isMemberOfClass(s_dog));
    // Built without going through a class object, so it reports the class registered for its C++
    // type.
    auto plain = std::make_shared<Dog>();
    EXPECT_EQ(plain->getClass(), s_dog);
    EXPECT_EQ(s_shape->createInstance(), nullptr);
}

TEST_F(ClassRegistry, ClassMethodsDispatchOnTheClassObject)
{
    EXPECT_EQ(metaclass<AnimalClass>(s_puppy)->sound(), "woof");
    EXPECT_EQ(metaclass<AnimalClass>(s_animal)->sound(), "...");
    // The root's class object is not an AnimalClass, so the conversion answers null.
    EXPECT_EQ(metaclass<AnimalClass>(NSObject::staticClass()), nullptr);
}

TEST_F(ClassRegistry, ClassListKeepsRegistrationOrder)
{
    auto list = objc_getClassList();
    // Only relative positions are compared, so unrelated classes in between do not matter.
    auto pos = [&](Class c) { return std::find(list.begin(), list.end(), c) - list.begin(); };
    EXPECT_LT(pos(NSObject::staticClass()), pos(s_animal));
    EXPECT_LT(pos(s_animal), pos(s_dog));
    EXPECT_LT(pos(s_dog), pos(s_puppy));
}

} // namespace
