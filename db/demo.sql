-- Demo data: a small organisation with departments, offices, employees and
-- fee collectors. Every demo employee's password is 123456.

INSERT INTO 职能部门类别 VALUES ('01', '管理部门'), ('02', '物业部门');

INSERT INTO 职能部门new VALUES
    ('01',   '总经理办公室', '01', NULL),
    ('0102', '物业一部',     '02', NULL),
    ('0110', '物业二部',     '02', NULL),
    ('0103', '物业三部(已撤销)', '02', '2024-06-30T00:00:00'),
    ('0104', '物业四部',     '02', NULL),
    ('2',    '工程部',       '01', NULL),
    ('10',   '财务部',       '01', NULL);

-- 0104's only parent link has ended; 2 has no parent link at all;
-- 0110 has two active links and is offered twice.
INSERT INTO 上级部门new (职能部门编号, 上级部门编号, 终止日期) VALUES
    ('01',   '',   NULL),
    ('0102', '01', NULL),
    ('0110', '01', NULL),
    ('0110', '10', NULL),
    ('0103', '01', NULL),
    ('0104', '01', '2025-01-01T00:00:00'),
    ('10',   '01', NULL);

INSERT INTO 岗位类别 VALUES ('01', '管理岗'), ('02', '操作岗');

INSERT INTO 岗位信息new VALUES
    ('0101', '总经理',     '01',   '01'),
    ('0201', '物业经理',   '0102', '01'),
    ('0202', '收费主管',   '0102', '02'),
    ('0301', '物业经理',   '0110', '01'),
    ('1001', '会计',       '10',   '02');

INSERT INTO 员工档案 VALUES
    ('1001', '张伟', '123456', NULL),
    ('1002', '李娜', '123456', NULL),
    ('1003', '王强', '123456', '2025-03-31T00:00:00');

INSERT INTO 岗位员工new (员工代号, 岗位代号, 主要岗位, 离岗日期) VALUES
    ('1001', '0202', 1, NULL),
    ('1002', '0201', 1, NULL),
    ('1002', '1001', 0, NULL),
    ('1002', '0301', 0, '2024-12-31T00:00:00'),
    ('1003', '0202', 1, NULL);

-- The main post of 李娜 (物业一部 / 物业经理) may work on every department.
INSERT INTO 专项审核权限表 (类型, 部门代号, 岗位代号) VALUES ('Parquell', '0102', '0201');

INSERT INTO 设置管理处 (GYD_DH, Gyd_name, 对应部门代号, 地址, 电话) VALUES
    ('010201', '一管理处 · 翠湖花园', '0102', '翠湖路 8 号', '0571-8800101'),
    ('010202', '二管理处 · 金桂苑',   '0102', '金桂街 12 号', '0571-8800102'),
    ('01021',  '三管理处 · 滨江广场', '0102', '滨江大道 1 号', '0571-8800103'),
    ('0102100', '四管理处(新建)',     '0102', NULL, NULL),
    ('011001', '南区管理处',          '0110', '南环路 66 号', NULL),
    ('011002', NULL,                  '0110', NULL, NULL),
    ('1001',   '财务部停车场',        '10',   NULL, NULL);

INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人) VALUES
    ('010201', '0427', '陈静', '11010519491231002X', 'F', '8888', NULL, NULL),
    ('010201', '1358', '刘洋', '440524188001010014', 'M', NULL, NULL, NULL),
    ('010201', '2096', '赵敏', NULL, 'F', '2096', '2025-05-06T09:30:00', '张伟'),
    ('010201', '3311', '孙浩', NULL, NULL, NULL, NULL, NULL),
    ('010202', '0815', '周杰', '110105194912310038', 'M', '1234', NULL, NULL),
    ('011001', '5120', '吴芳', NULL, 'F', '5120', NULL, NULL);

-- A larger office: 120 collectors with generated names and accounts.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)
INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令, 终止日期, 终止人)
SELECT '01021', printf('%04d', 6000 + i),
       substr('王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗', 1 + (i % 20), 1) ||
       substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平', 1 + ((i * 7) % 20), 1),
       NULL,
       CASE WHEN i % 2 = 0 THEN 'M' ELSE 'F' END,
       printf('%06d', (i * 7919) % 1000000),
       CASE WHEN i % 9 = 0 THEN '2025-10-01T08:00:00' ELSE NULL END,
       CASE WHEN i % 9 = 0 THEN '张伟' ELSE NULL END
FROM n;
