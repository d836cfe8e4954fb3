#pragma once

#include <QString>

// Departments, offices and collectors shared by the roster tool tests.
//
// Departments 0102 物业一部, 0110 物业二部, 10 财务部; office 9901 names
// department 99, which has no row; collector 7 sits at office 555555, which
// has no row. Collector 3 is terminated. Names hold LIKE's special
// characters (_ % [ !).
inline QString rosterFixture()
{
    return QStringLiteral(R"(
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) VALUES ('0102', '物业一部'), ('0110', '物业二部'), ('10', '财务部');
INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号) VALUES
    ('010201', '一管理处', '0102'), ('01021', '三管理处', '0102'), ('011001', '南区管理处', '0110'),
    ('011002', NULL, '0110'), ('1001', '财务停车场', '10'), ('9901', '无部门管理处', '99');
INSERT INTO 临停收费员 (ID, 管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人) VALUES
    (1, '010201', '0427', '陈静', '11010519491231002X', 'F', '8888', NULL, NULL),
    (2, '010201', '1358', '刘洋', '440524188001010014', 'M', NULL, NULL, NULL),
    (3, '010201', '0420', '赵敏', '320102198001010011', 'F', '2096', '2025-05-06T09:30:00', '张伟'),
    (4, '01021', '0428', '陈静华', NULL, NULL, NULL, NULL, NULL),
    (5, '011001', '0429', '王陈', '110105194912310021', 'M', NULL, NULL, NULL),
    (6, '011002', '5042', '50%折扣', 'X042', 'F', NULL, NULL, NULL),
    (7, '555555', '0430', '陈孤', ' 330102199001011234 ', 'M', NULL, NULL, NULL),
    (8, '9901', '0431', '陈某', NULL, 'M', NULL, NULL, NULL),
    (9, '1001', '0426', '钱_八', '', 'M', NULL, NULL, NULL),
    (10, '1001', '9000', '孙[1]七', NULL, 'x', NULL, NULL, NULL),
    (11, '1001', '9001', 'a!b', NULL, 'M', NULL, NULL, NULL),
    (12, '1001', '9002', '李%', NULL, 'M', NULL, NULL, NULL),
    (13, '1001', '9003', '周九', '320102198001010011', 'M', NULL, '2024-01-02T03:04:05', '李娜');
)");
}
